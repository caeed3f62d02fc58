# What the libraries' soak scripts (jni/<library>/soak/run.sh) share. Sourced,
# after presets.sh, from the repository's root.
# shellcheck shell=bash

soak_out=$(mktemp -d)
soak_failed=()
trap 'rm -rf "$soak_out"' EXIT

# soak_program NAME COMMAND...: the program's output as it comes; NAME fails
# on a non-zero exit, and also when no "verdict: PASS" line came (a program
# stopped from outside, say by another run's wineserver -k, prints no
# verdict). The output goes through a file, not a pipe: Wine's server outlives
# the program and would hold a pipe open. $soak_out/NAME holds the output.
soak_program() {
  local name=$1
  shift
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

# soak_verdict: the script's exit status, 0 when every program passed.
soak_verdict() {
  [ ${#soak_failed[@]} -eq 0 ] || { echo "  failed: ${soak_failed[*]}"; return 1; }
}

# soak_on_wine TARGET...: builds the windows-x64 TARGETs and readies Wine for
# soak_program: the build tree's prefix, stopped when the script ends; sets
# windows_dir to that build tree.
soak_on_wine() {
  configure_and_build windows-x64 "$@" || exit 1
  windows_dir=$(build_dir windows-x64)
  export WINEPREFIX="$windows_dir/wine-prefix" WINE_RUN_STOP=0
  trap 'rm -rf "$soak_out"; build-tools/internal/wine-run.sh --stop' EXIT
}
