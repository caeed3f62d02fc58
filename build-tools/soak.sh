#!/usr/bin/env bash
# Soak runs (soak/): long runs of gsmbridge on the real JVM, and of
# volumebridge and framepainter under Wine, each printing its figures and a
# verdict. Exits non-zero when any verdict fails or the JVM prints a JNI
# warning. About five minutes.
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
# run NAME COMMAND...: the program's output as it comes; a non-zero exit fails NAME.
run() {
  local name=$1
  shift
  echo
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

export WINEPREFIX="$windows_dir/wine-prefix" WINE_RUN_STOP=0
trap 'rm -f "$jvm_output"; build-tools/internal/wine-run.sh --stop' EXIT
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
