#!/usr/bin/env bash
# framepainter's soak under Wine: 10,000 paints through the test jawt.dll
# (every surface, lock, information and array given back exactly once).
set -uo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/script-lib.sh
on_wine windows-x64 framepainter.soak
soak_program framepainter build-tools/runners/windows-x64.sh \
  FRAMEPAINTER_DLL="$PWD/dist/windows-x64/framepainter.dll" "$windows_dir/framepainter/framepainter.soak.exe"
soak_verdict
