#!/usr/bin/env bash
# gsmbridge's soak: AudioCodec through libgsmbridge.so on the real JVM with
# -Xcheck:jni; 100,000 open/close cycles and a million frames each way.
# Fails on its verdict or on any JNI warning.
set -uo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/script-lib.sh
configure_and_build linux-x64 gsmbridge.soak || exit 1

# -Xcheck:jni reports misuse as warnings and carries on: any such line fails.
gsm_soak() {
  java @"$(build_dir linux-x64)/gsmbridge/gsmbridge.soak.args" 2>&1
  local status=$?
  if grep -qE "WARNING in native method|FATAL ERROR in native method|WARNING: JNI" "$soak_out/gsmbridge"; then
    echo "  JNI warnings: FAIL"
    return 1
  fi
  return "$status"
}
soak_program gsmbridge gsm_soak
soak_verdict
