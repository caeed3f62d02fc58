# The library of the scripts of build-tools/ and of the libraries' run
# scripts (jni/<library>/<kind>/<library>.<kind>.sh, kind bench, soak or
# demo): the presets this machine builds, building one, the build trees, the
# libraries' run scripts, and the soak programs' verdicts. Sourced from the repository's root.
# shellcheck shell=bash
presets_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The presets, read from CMakePresets.json (internal/presets.py says how):
# DELIVERABLE_PRESETS, those that build what a Java host loads (build.sh);
# TEST_PRESETS, every test preset (test.sh); RELEASE_FOLDERS, the folders of
# dist/ that the release archive needs (release.sh); JVM_PRESETS, those
# where a real JVM runs, which build the natives loader.
presets_lists=$(python3 "$presets_dir/presets.py") || return 1
while read -r presets_list presets_names; do
  read -ra "${presets_list?}" <<<"$presets_names"
done <<<"$presets_lists"
unset presets_lists presets_list presets_names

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
  # A first configure that fetched a pinned file says so (pinned-fetch.sh).
  grep -h 'fetched the pinned' "$log" | sed 's/^-- //' || true
  echo "built $preset in $(took "$started")"
}

# make_maven_repo: dist/maven/, the Maven artifacts of what is built for the
# release (internal/maven_repo.py), the loader's classes built first on the
# first preset with a JVM. Run once every preset of the release has built.
make_maven_repo() {
  configure_and_build "${JVM_PRESETS[0]}" loader \
    && python3 "$presets_dir/maven_repo.py" make "$(build_dir "${JVM_PRESETS[0]}")"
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

# tree_copy DEST: the tree as git sees it, uncommitted changes included and
# nothing git ignores (build/, dist/, demo-out/), copied into DEST. Every file
# takes the time of the copy, as in a fresh clone.
tree_copy() {
  git ls-files -z --cached --others --exclude-standard \
    | tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -C "$1" --touch -xf -
}

# libraries_with KIND: the libraries (jni/<library>/) that have a run script
# KIND/<library>.KIND.sh, which build-tools/run.sh KIND runs, in the tree's
# order; then the natives loader (loader/), when it has one.
libraries_with() {
  local script
  for script in jni/*/"$1"/*."$1".sh loader/"$1"/loader."$1".sh; do
    [ -e "$script" ] || continue
    script=${script#jni/}
    echo "${script%%/*}"
  done
}

# library_script KIND LIBRARY: LIBRARY's run script of KIND, or a message that names
# the libraries that have one.
library_script() {
  local script=jni/$2/$1/$2.$1.sh
  [ "$2" != loader ] || script=loader/$1/loader.$1.sh
  if [ ! -x "$script" ]; then
    echo "no $1 for '$2'; libraries with one: $(libraries_with "$1" | xargs)" >&2
    return 1
  fi
  echo "$script"
}

# What the soak scripts share. soak_program NAME COMMAND...: the program's
# output as it comes; NAME fails on a non-zero exit, and also when no
# "verdict: PASS" line came (a program stopped from outside, say by another
# run's wineserver -k, prints no verdict). The output goes through a file,
# not a pipe: Wine's server outlives the program and would hold a pipe open.
# $soak_out/NAME holds the output; soak_verdict is the script's exit status,
# 0 when every program passed.
soak_program() {
  local name=$1
  shift
  if [ -z "${soak_out:-}" ]; then
    soak_out=$(mktemp -d)
    soak_failed=()
    trap soak_exit EXIT
  fi
  echo
  echo "soak: $name"
  "$@" >"$soak_out/$name" 2>&1 &
  local pid=$!
  tail -n +1 -f --pid="$pid" "$soak_out/$name"
  if ! wait "$pid"; then
    soak_failed+=("$name")
  elif ! grep -q "verdict: PASS" "$soak_out/$name"; then
    echo "  no verdict: FAIL"
    soak_failed+=("$name")
  fi
}

# soak_exit: what a soak script leaves behind goes when it ends: the programs'
# output, and the Wine server that on_wine readied.
soak_exit() {
  rm -rf "${soak_out:-}"
  ${soak_cleanup:-:}
}

soak_verdict() {
  [ ${#soak_failed[@]} -eq 0 ] || { echo "  failed: ${soak_failed[*]}"; return 1; }
}

# on_wine PRESET TARGET...: builds the TARGETs of the Windows PRESET and
# readies Wine for its programs: the build tree's prefix, whose server stops
# when the script ends; sets windows_dir to that build tree.
on_wine() {
  local preset=$1
  shift
  configure_and_build "$preset" "$@" || exit 1
  windows_dir=$(build_dir "$preset")
  export WINEPREFIX="$windows_dir/wine-prefix" WINE_RUN_STOP=0
  soak_cleanup="build-tools/runners/windows-x64.sh --down"
  trap soak_exit EXIT
}
