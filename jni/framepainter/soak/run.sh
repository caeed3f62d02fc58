#!/usr/bin/env bash
# framepainter's soak under Wine: 10,000 paints through the test jawt.dll
# (every surface, lock, information and array given back exactly once).
set -uo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/presets.sh
source build-tools/internal/soak-run.sh
configure_and_build windows-x64 framepainter.soak || exit 1

windows_dir=$(build_dir windows-x64)
export WINEPREFIX="$windows_dir/wine-prefix" WINE_RUN_STOP=0
trap 'rm -rf "$soak_out"; build-tools/internal/wine-run.sh --stop' EXIT
soak_program framepainter env FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" \
  build-tools/internal/wine-run.sh "$windows_dir/framepainter/soak/framepainter-soak.exe"
soak_verdict
