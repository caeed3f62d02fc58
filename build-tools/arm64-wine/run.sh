#!/usr/bin/env bash
# Runs a windows-arm64 program under Debian 12's arm64 Wine, through
# qemu-user, and returns its exit status: the windows-arm64 toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR.
#   run.sh PROGRAM [ARGS...]
#   run.sh --init       builds the arm64 Wine root if this machine has none for
#                       this recipe (root.sh, as root), creates the prefix
#                       (WINEPREFIX) and starts its server
#   run.sh --stop       stops the Wine server of the prefix (WINEPREFIX)
# The prefix, its server and WINE_RUN_STOP are internal/wine-run.sh's, which
# runs the root's Wine here as it runs the machine's x64 Wine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --init ]; then
  image=$("$here/root.sh") || exit
elif ! image=$("$here/root.sh" --cached); then
  echo "arm64 Wine: this machine has no arm64 Wine root for this recipe: build-tools/arm64-wine/root.sh builds it (as root)" >&2
  exit 127
fi
export WINE_RUN_DIR=$image/root/usr/lib/wine
exec "$here/../internal/wine-run.sh" "$@"
