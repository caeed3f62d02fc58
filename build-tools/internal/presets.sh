# The presets this machine builds, in order. Sourced by the scripts of build-tools/.
# shellcheck shell=bash
DELIVERABLE_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64)
TEST_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64 linux-sanitize linux-fuzz)

# configure_and_build PRESET [TARGET...]: quiet unless something goes wrong.
configure_and_build() {
  local preset=$1 log dir targets=()
  shift
  [ $# -eq 0 ] || targets=(--target "$@")
  dir=$(build_dir "$preset")
  log="$dir.log"
  mkdir -p "$(dirname "$log")"
  if ! { cmake --preset "$preset" -B "$dir" && cmake --build "$dir" -j"$(nproc)" "${targets[@]}"; } >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "build of $preset failed; the whole log is $log" >&2
    return 1
  fi
  echo "built $preset"
}

# build_dir PRESET: PRESET's build directory, absolute: $LULLWATCH_BUILD_DIR/PRESET,
# the root taken from the repository's (default build/PRESET).
build_dir() {
  local root=${LULLWATCH_BUILD_DIR:-build}
  [[ $root == /* ]] || root="$PWD/$root"
  echo "$root/$1"
}

# libraries_with PART: the libraries (jni/<library>/) that have a PART/run.sh,
# which build-tools/<part>.sh runs (PART is <part>); in the tree's order.
libraries_with() {
  local script
  for script in jni/*/"$1"/run.sh; do
    [ -e "$script" ] || continue
    script=${script#jni/}
    echo "${script%%/*}"
  done
}

# library_script PART LIBRARY: LIBRARY's PART/run.sh, or a message that names
# the libraries that have one.
library_script() {
  local script=jni/$2/$1/run.sh
  if [ ! -x "$script" ]; then
    echo "no $1 for '$2'; libraries with one: $(libraries_with "$1" | xargs)" >&2
    return 1
  fi
  echo "$script"
}
