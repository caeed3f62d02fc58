#!/usr/bin/env bash
# Runs a windows-x64 program under 64-bit Wine and returns its exit status.
#   wine-run.sh PROGRAM [ARGS...]
#   wine-run.sh --init       creates the prefix (WINEPREFIX) and waits for it
#   wine-run.sh --stop       stops the Wine server of the prefix (WINEPREFIX)
# The prefix lives in the build tree (WINEPREFIX, or wine-prefix/ beside the
# program's directory); the first run creates it. With WINE_RUN_STOP=1 (the
# default when run on its own) the prefix's server is stopped afterwards;
# CTest sets it to 0 and stops the server once, when all its Wine tests are done.
set -u
wine_dir=$(dirname "$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$')")
[ -x "$wine_dir/wine64" ] || { echo "wine-run: wine64 is not installed" >&2; exit 127; }
export PATH="$wine_dir:$PATH"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

case "${1:-}" in
  --init)
    : "${WINEPREFIX:?wine-run --init needs WINEPREFIX}"
    export WINEPREFIX
    mkdir -p "$WINEPREFIX"
    wine64 wineboot -i
    exit $? ;;
  --stop)
    : "${WINEPREFIX:?wine-run --stop needs WINEPREFIX}"
    export WINEPREFIX
    wineserver -k 2>/dev/null
    exit 0 ;;
esac

program=$1; shift
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(cd "$(dirname "$program")/.." && pwd)/wine-prefix"
fi
export WINEPREFIX
mkdir -p "$WINEPREFIX"
wine64 "$program" "$@"
status=$?
if [ "${WINE_RUN_STOP:-1}" = "1" ]; then
  wineserver -k 2>/dev/null
fi
exit $status
