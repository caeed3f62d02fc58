#!/usr/bin/env bash
# framepainter's benchmark, built first: nativePaint of
# dist/windows-x64/framepainter.dll against StretchDIBits called directly,
# under Wine.
#   build-tools/run.sh bench framepainter [ROUNDS [FRAMES_PER_ROUND]]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build-tools/bootstrap.sh
source build-tools/internal/script-lib.sh
on_wine windows-x64 framepainter.bench
build-tools/runners/windows-x64.sh FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" \
  "$windows_dir/framepainter/framepainter.bench.exe" "$@"
