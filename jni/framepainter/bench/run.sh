#!/usr/bin/env bash
# framepainter's benchmark, built first: nativePaint of
# dist/windows-x64/framepainter.dll against StretchDIBits called directly,
# under Wine.
#   build-tools/bench.sh framepainter [ROUNDS [FRAMES_PER_ROUND]]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build-tools/bootstrap.sh
source build-tools/internal/presets.sh
configure_and_build windows-x64 framepainter.bench
build_dir=$(build_dir windows-x64)
WINEPREFIX="$build_dir/wine-prefix" FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" \
  exec build-tools/internal/wine-run.sh "$build_dir/framepainter/bench/framepainter-bench.exe" "$@"
