# The presets this machine builds, in order, and how the scripts of
# build-tools/ build one. Sourced by those scripts, never run.
# shellcheck shell=bash
DELIVERABLE_PRESETS=(linux-x64 windows-x86 windows-x64)
TEST_PRESETS=(linux-x64 windows-x86 windows-x64 linux-sanitize linux-fuzz)

# build_dir PRESET: PRESET's build directory, as an absolute path, under
# LULLWATCH_BUILD_DIR (default build/; a relative one is taken from the
# repository's root, where every script starts).
build_dir() {
  local root=${LULLWATCH_BUILD_DIR:-build}
  [ "${root#/}" != "$root" ] || root="$PWD/$root"
  echo "$root/$1"
}

# configure_and_build PRESET [TARGET...]: configures PRESET in its build
# directory and builds everything (or the TARGETs), quietly: the log's tail
# shows only when something fails.
configure_and_build() {
  local preset=$1 dir log targets=()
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
