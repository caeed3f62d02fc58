#!/usr/bin/env bash
# Soak runs (soak/): long runs of gsmbridge on the real JVM, and of
# volumebridge and framepainter under Wine, each printing its figures and a
# verdict. Exits non-zero when any verdict fails or the JVM prints a JNI
# warning. About seven minutes, nearly all of it volumebridge on Wine's Core
# Audio; each program prints a line of progress every 15 seconds or sooner.
#   build-tools/soak.sh
# Build directories: LULLWATCH_BUILD_DIR (linux-x64, default build/linux-x64)
# and LULLWATCH_BUILD_DIR_WINDOWS_X64 (default build/windows-x64); a missing
# one is configured, and only the soak programs and what they load are built.
set -uo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh || exit 1
linux_dir=${LULLWATCH_BUILD_DIR:-build/linux-x64}
windows_dir=${LULLWATCH_BUILD_DIR_WINDOWS_X64:-build/windows-x64}

# build PRESET DIR TARGET...: quiet, with the log's tail on failure.
build() {
  local preset=$1 dir=$2 log=$2.soak.log
  shift 2
  echo "soak: building the $preset programs"
  mkdir -p "$(dirname "$log")"
  if ! { { [ -f "$dir/CMakeCache.txt" ] || cmake --preset "$preset" -B "$dir"; } &&
         cmake --build "$dir" -j"$(nproc)" --target "$@"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "soak: building $preset failed; the whole log is $log" >&2
    exit 1
  fi
}
build linux-x64 "$linux_dir" soak-gsmbridge-programs
build windows-x64 "$windows_dir" soak-volumebridge-programs soak-framepainter-programs

failed=()
# run NAME COMMAND...: the program's output as it comes; a non-zero exit fails NAME.
run() {
  local name=$1
  shift
  echo
  echo "soak: $name"
  "$@" || failed+=("$name")
}

# -Xcheck:jni reports misuse as warnings and carries on: any such line fails.
jvm_output=$(mktemp)
trap 'rm -f "$jvm_output"' EXIT
gsm_soak() {
  java @"$linux_dir/soak/gsmbridge/gsmbridge-soak.args" 2>&1 | tee "$jvm_output"
  local status=${PIPESTATUS[0]}
  if grep -qE "WARNING in native method|FATAL ERROR in native method|WARNING: JNI" "$jvm_output"; then
    echo "  JNI warnings: FAIL"
    return 1
  fi
  return "$status"
}
run gsmbridge gsm_soak

export WINEPREFIX="$PWD/$windows_dir/wine-prefix" WINE_RUN_STOP=0
trap 'rm -f "$jvm_output"; build-tools/wine-run.sh --stop' EXIT
dist=$PWD/dist/windows-x64
soak=$windows_dir/soak
# Wine has a default playback device only when ALSA has a default PCM; an
# unreachable PulseAudio server keeps it on ALSA.
run volumebridge env VOLUMEBRIDGE_DLL="$dist/volumebridge.dll" \
  ALSA_CONFIG_PATH="$PWD/tests/volumebridge/alsa-device.conf" PULSE_SERVER=unix:/nonexistent \
  build-tools/wine-run.sh "$soak/volumebridge/volumebridge-soak.exe"
run volumebridge-standin build-tools/wine-run.sh "$soak/volumebridge/volumebridge-soak-standin.exe"
run framepainter env FRAMEPAINTER_DLL="$dist/framepainter.dll" \
  build-tools/wine-run.sh "$soak/framepainter/framepainter-soak.exe"

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "soak: every verdict PASS"
else
  echo "soak: FAILED: ${failed[*]}"
  exit 1
fi
