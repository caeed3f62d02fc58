# The presets this machine builds, in order. Sourced by the scripts of build-tools/.
# shellcheck shell=bash
DELIVERABLE_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64)
TEST_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64 linux-sanitize linux-fuzz)
presets_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# configure_and_build PRESET [TARGET...]: quiet unless something goes wrong,
# but for a line when it starts and one with its time when it ends; runs
# LULLWATCH_JOBS jobs at once (internal/jobs.sh).
configure_and_build() {
  local preset=$1 log dir jobs started=$SECONDS targets=()
  shift
  [ $# -eq 0 ] || targets=(--target "$@")
  jobs=$(lullwatch_jobs) || return 1
  dir=$(build_dir "$preset")
  log="$dir.log"
  mkdir -p "$(dirname "$log")"
  echo "building $preset${*:+ ($*)}, $jobs jobs at once"
  if ! { cmake --preset "$preset" -B "$dir" && cmake --build "$dir" -j"$jobs" "${targets[@]}"; } >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "build of $preset failed after $(took "$started"); the whole log is $log" >&2
    return 1
  fi
  echo "built $preset in $(took "$started")"
}

# lullwatch_jobs: how many jobs at once, LULLWATCH_JOBS or the CPU count.
lullwatch_jobs() {
  "$presets_dir/jobs.sh"
}

# took START: the time since START (a value of $SECONDS), as "1 min 05 s".
took() {
  local s=$((SECONDS - $1))
  if [ "$s" -ge 60 ]; then
    printf '%d min %02d s' $((s / 60)) $((s % 60))
  else
    printf '%d s' "$s"
  fi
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
