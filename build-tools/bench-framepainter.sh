#!/usr/bin/env bash
# framepainter benchmark: nativePaint of dist/windows-x64/framepainter.dll
# against StretchDIBits called directly, under Wine (bench/framepainter).
#   build-tools/bench-framepainter.sh [ROUNDS [FRAMES_PER_ROUND]]
set -euo pipefail
cd "$(dirname "$0")/.."
source build-tools/internal/presets.sh
build_dir=$(build_dir windows-x64)
bench=$build_dir/bench/framepainter/framepainter-bench.exe
dll=$PWD/dist/windows-x64/framepainter.dll
if [ ! -f "$bench" ] || [ ! -f "$dll" ]; then
  echo "framepainter benchmark: build windows-x64 first (build-tools/build.sh)" >&2
  exit 1
fi
WINEPREFIX="$build_dir/wine-prefix" FRAMEPAINTER_DLL="$dll" \
  exec build-tools/internal/wine-run.sh "$bench" "$@"
