#!/usr/bin/env bash
# framepainter's soak under Wine: 10,000 paints through the test jawt.dll
# (every surface, lock, information and array given back exactly once).
set -uo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/presets.sh
source build-tools/internal/soak-run.sh
soak_on_wine framepainter.soak
soak_program framepainter env FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" \
  build-tools/internal/wine-run.sh "$windows_dir/framepainter/soak/framepainter-soak.exe"
soak_verdict
