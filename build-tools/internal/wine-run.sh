#!/usr/bin/env bash
# Runs a windows-x64 program under 64-bit Wine and returns its exit status.
#   wine-run.sh PROGRAM [ARGS...]
#   wine-run.sh --init       creates the prefix (WINEPREFIX) and waits for it
#   wine-run.sh --stop       stops the Wine server of the prefix (WINEPREFIX)
# The prefix lives in the build tree (WINEPREFIX, or wine-prefix/ beside the
# program's directory); the first run creates it, quietly unless that fails.
# With WINE_RUN_STOP=1 (the default when run on its own) the prefix's server
# is stopped afterwards; CTest sets it to 0 and stops the server once, when
# all its Wine tests are done.
set -u
wine_dir=$(dirname "$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$')")
[ -x "$wine_dir/wine64" ] || { echo "wine-run: wine64 is not installed" >&2; exit 127; }
export PATH="$wine_dir:$PATH"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# Makes the prefix once. Wine's chatter while it does ("failed to open
# ...syswow64\rundll32.exe" from a 64-bit-only Wine, "configuration ... has
# been updated") reads like a failure to a user: it goes to a log beside the
# prefix, shown whole when making the prefix fails.
make_prefix() {
  local ready=$WINEPREFIX/.made-by-wine-run log=$WINEPREFIX.log status
  [ -f "$ready" ] && return 0
  mkdir -p "$WINEPREFIX" || return
  # Programs started at once on a new prefix make it once. The lock stays
  # out of Wine's server, which outlives this script.
  exec 8>"$WINEPREFIX.lock"
  flock 8
  if [ ! -f "$ready" ]; then
    wine64 wineboot -i >"$log" 2>&1 8>&-
    status=$?
    if [ $status -ne 0 ]; then
      cat "$log" >&2
      echo "wine-run: making the Wine prefix $WINEPREFIX failed (status $status); Wine's output is above" >&2
      return $status
    fi
    touch "$ready"
  fi
  exec 8>&-
}

case "${1:-}" in
  --init)
    : "${WINEPREFIX:?wine-run --init needs WINEPREFIX}"
    export WINEPREFIX
    make_prefix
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
make_prefix || exit
wine64 "$program" "$@"
status=$?
if [ "${WINE_RUN_STOP:-1}" = "1" ]; then
  wineserver -k 2>/dev/null
fi
exit $status
