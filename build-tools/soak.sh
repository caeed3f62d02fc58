#!/usr/bin/env bash
# Soak runs (soak/): long runs of gsmbridge on the real JVM, and of
# volumebridge and framepainter under Wine, each printing its figures and a
# verdict. Exits non-zero when any verdict fails or the JVM prints a JNI
# warning. About four minutes (seven on a busy machine), nearly all of it
# volumebridge on Wine's Core Audio; each program prints a line of progress
# every 15 seconds or sooner.
#   build-tools/soak.sh
# Build directories: $LULLWATCH_BUILD_DIR/<preset> (default build/<preset>);
# only the soak programs and what they load are built.
set -uo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh || exit 1
source build-tools/internal/presets.sh
linux_dir=$(build_dir linux-x64)
windows_dir=$(build_dir windows-x64)
configure_and_build linux-x64 soak-gsmbridge-programs || exit 1
configure_and_build windows-x64 soak-volumebridge-programs soak-framepainter-programs || exit 1

failed=()
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# run NAME COMMAND...: the program's output as it comes; NAME fails on a
# non-zero exit, and also when no "verdict: PASS" line came (a program stopped
# from outside, say by another run's wineserver -k, prints no verdict). The
# output goes through a file, not a pipe: Wine's server outlives the program
# and would hold a pipe open.
run() {
  local name=$1
  shift
  echo
  echo "soak: $name"
  "$@" >"$out/$name" 2>&1 &
  local pid=$!
  tail -n +1 -f --pid="$pid" "$out/$name"
  if ! wait "$pid"; then
    failed+=("$name")
  elif ! grep -q "verdict: PASS" "$out/$name"; then
    echo "  no verdict: FAIL"
    failed+=("$name")
  fi
}

# -Xcheck:jni reports misuse as warnings and carries on: any such line fails.
# run sends it to $out/gsmbridge.
gsm_soak() {
  java @"$linux_dir/soak/gsmbridge/gsmbridge-soak.args" 2>&1
  local status=$?
  if grep -qE "WARNING in native method|FATAL ERROR in native method|WARNING: JNI" "$out/gsmbridge"; then
    echo "  JNI warnings: FAIL"
    return 1
  fi
  return "$status"
}
run gsmbridge gsm_soak

export WINEPREFIX="$windows_dir/wine-prefix" WINE_RUN_STOP=0
trap 'rm -rf "$out"; build-tools/internal/wine-run.sh --stop' EXIT
dist=$PWD/dist/windows-x64
soak=$windows_dir/soak
# Wine has a default playback device only when ALSA has a default PCM; an
# unreachable PulseAudio server keeps it on ALSA.
run volumebridge env VOLUMEBRIDGE_DLL="$dist/volumebridge.dll" \
  ALSA_CONFIG_PATH="$PWD/tests/volumebridge/alsa-device.conf" PULSE_SERVER=unix:/nonexistent \
  build-tools/internal/wine-run.sh "$soak/volumebridge/volumebridge-soak.exe"
run volumebridge-standin build-tools/internal/wine-run.sh "$soak/volumebridge/volumebridge-soak-standin.exe"
run framepainter env FRAMEPAINTER_DLL="$dist/framepainter.dll" \
  build-tools/internal/wine-run.sh "$soak/framepainter/framepainter-soak.exe"

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "soak: every verdict PASS"
else
  echo "soak: FAILED: ${failed[*]}"
  exit 1
fi
