#!/usr/bin/env bash
# volumebridge's soak under Wine: 10,000 calls of each native on Wine's Core
# Audio, and on the recording COM fake (memory, handles, every COM object
# released).
set -uo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/script-lib.sh
on_wine windows-x64 volumebridge.soak
programs=$windows_dir/volumebridge
# Wine has a default playback device only when ALSA has a default PCM; an
# unreachable PulseAudio server keeps it on ALSA.
soak_program volumebridge build-tools/runners/windows-x64.sh \
  VOLUMEBRIDGE_DLL="$PWD/dist/windows-x64/volumebridge.dll" \
  ALSA_CONFIG_PATH="$PWD/jni/volumebridge/tests/alsa-device.conf" PULSE_SERVER=unix:/nonexistent \
  "$programs/volumebridge.soak.real.exe"
soak_program volumebridge-fake build-tools/runners/windows-x64.sh "$programs/volumebridge.soak.fake.exe"
soak_verdict
