#!/usr/bin/env bash
# framepainter demo: a test card painted through dist/windows-x64/framepainter.dll
# by Wine's real GDI, at its own size and at twice it, for both pixel-format
# codes; what GDI painted goes to demo-out/framepainter-testcard.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
source build-tools/internal/presets.sh
build_dir=$(build_dir windows-x64)
demo=$build_dir/demos/framepainter/framepainter-demo.exe
dll=$PWD/dist/windows-x64/framepainter.dll
if [ ! -f "$demo" ] || [ ! -f "$dll" ]; then
  echo "framepainter demo: build windows-x64 first (build-tools/build.sh)" >&2
  exit 1
fi
mkdir -p demo-out
echo "framepainter demo (under Wine; a new Wine prefix takes some seconds)"
WINEPREFIX="$build_dir/wine-prefix" FRAMEPAINTER_DLL="$dll" \
  exec build-tools/internal/wine-run.sh "$demo" "$PWD/demo-out/framepainter-testcard.png"
