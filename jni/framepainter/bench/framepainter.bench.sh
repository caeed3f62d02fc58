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
FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" \
  build-tools/internal/wine-run.sh "$windows_dir/framepainter/framepainter.bench.exe" "$@"
