#!/usr/bin/env bash
# framepainter demo: a test card painted through dist/windows-x64/framepainter.dll
# by Wine's real GDI, at its own size and at twice it, for both pixel-format
# codes; what GDI painted goes to demo-out/framepainter-testcard.png. When
# this machine has the x86 guest's image (the tests build it), the shipped
# 32-bit DLL paints the same card there too, into
# demo-out/framepainter-testcard-x86.png; else it says why not and how.
set -euo pipefail
cd "$(dirname "$0")/../../.."
source build-tools/internal/script-lib.sh
build_dir=$(build_dir windows-x64)
demo=$build_dir/framepainter/framepainter.demo.exe
dll=$PWD/dist/windows-x64/framepainter.dll
if [ ! -f "$demo" ] || [ ! -f "$dll" ]; then
  echo "framepainter demo: build windows-x64 first (build-tools/build.sh)" >&2
  exit 1
fi
mkdir -p demo-out
echo "framepainter demo (under Wine; a new Wine prefix takes some seconds)"
WINEPREFIX="$build_dir/wine-prefix" build-tools/runners/windows-x64.sh FRAMEPAINTER_DLL="$dll" \
  "$demo" "$PWD/demo-out/framepainter-testcard.png"

demo_x86=$(build_dir windows-x86)/framepainter/framepainter.demo.exe
source build-tools/runners/x86-guest/common.sh
if [ ! -f "$demo_x86" ]; then
  echo "framepainter demo: the 32-bit DLL's card is skipped: windows-x86 is not built ($demo_x86)."
  echo "  build-tools/build.sh builds it."
elif ! build-tools/runners/x86-guest/image.sh --cached >/dev/null; then
  echo "framepainter demo: the 32-bit DLL's card is skipped: this machine has no x86 guest image (in $guest_cache)."
  echo "  build-tools/runners/x86-guest/image.sh builds one (several minutes, as root; build-tools/test.sh does so on its"
  echo "  first run); then build-tools/run.sh demo framepainter paints the card there too."
else
  echo "framepainter demo, the 32-bit DLL under 32-bit Wine in the x86 guest (about a minute)"
  LULLWATCH_GUEST_SHARES="$(dirname "$demo_x86")" build-tools/runners/windows-x86.sh FRAMEPAINTER_DLL="$PWD/dist/windows-x86/framepainter.dll" \
    "$demo_x86" "$PWD/demo-out/framepainter-testcard-x86.png"
  if cmp -s demo-out/framepainter-testcard.png demo-out/framepainter-testcard-x86.png; then
    echo "  the same pixels as the 64-bit DLL painted"
  else
    echo "framepainter demo: the 32-bit DLL painted other pixels than the 64-bit one" >&2
    exit 1
  fi
fi
