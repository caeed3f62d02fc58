#!/usr/bin/env bash
# The Wine runner, under two names: as windows-x64.sh it runs windows-x64
# programs under Debian's 64-bit Wine; as windows-arm64.sh (a link to this
# file) windows-arm64 programs under Debian's arm64 Wine through qemu-user,
# from the root that arm64-wine/root.sh builds. The toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR either way.
#   RUNNER --up           creates the prefix (WINEPREFIX), waits for it and
#                         starts its server, which stays up between programs;
#                         windows-arm64.sh first builds its root if this
#                         machine has none for this recipe (as root)
#   RUNNER --down         stops the Wine server of the prefix (WINEPREFIX)
#   RUNNER [NAME=VALUE]... PROGRAM [ARG...]
#                         runs PROGRAM with NAME=VALUE in its environment and
#                         returns its exit status
# The prefix lives in the build tree (WINEPREFIX, or wine-prefix/ beside the
# program's directory); the first run creates it, quietly unless that fails.
# With WINE_RUN_STOP=1 (the default when run on its own) the prefix's server
# is stopped afterwards; CTest sets it to 0 and stops the server once, when
# all its Wine tests are done.
set -u
here=$(cd "$(dirname "$0")" && pwd)
case ${0##*/} in
  windows-arm64.sh)
    if [ "${1:-}" = --up ]; then
      root=$("$here/arm64-wine/root.sh") || exit
    elif ! root=$("$here/arm64-wine/root.sh" --cached); then
      echo "arm64 Wine: this machine has no arm64 Wine root for this recipe: build-tools/runners/arm64-wine/root.sh builds it (as root)" >&2
      exit 127
    fi
    wine_dir=$root/root/usr/lib/wine ;;
  *)
    # Debian's wine64 package installs it outside PATH.
    wine_dir=$(dirname "$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$')") ;;
esac
[ -x "$wine_dir/wine64" ] || { echo "${0##*/}: no wine64 in '$wine_dir': is Wine installed?" >&2; exit 127; }
export PATH="$wine_dir:$PATH"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# Makes the prefix once. Wine's chatter while it does ("failed to open
# ...syswow64\rundll32.exe" from a 64-bit-only Wine, "configuration ... has
# been updated") reads like a failure to a user: it goes to a log beside the
# prefix, shown whole when making the prefix fails.
make_prefix() {
  local ready=$WINEPREFIX/.made-by-runner log=$WINEPREFIX.log status
  [ -f "$ready" ] && return 0
  mkdir -p "$WINEPREFIX" || return
  # Programs started at once on a new prefix make it once. The lock stays
  # out of Wine's server, which outlives this script.
  exec 8>"$WINEPREFIX.lock"
  flock 8
  if [ ! -f "$ready" ]; then
    # Done when the processes that wineboot leaves, and their server, have
    # ended: the prefix is then whole on disk.
    { wine64 wineboot -i && wineserver -w; } >"$log" 2>&1 8>&-
    status=$?
    if [ $status -ne 0 ]; then
      cat "$log" >&2
      echo "${0##*/}: making the Wine prefix $WINEPREFIX failed (status $status); Wine's output is above" >&2
      return $status
    fi
    touch "$ready"
  fi
  exec 8>&-
}

# Runs wine64 with ARGS, its output copied out as it comes. Wine's own
# processes that a program starts (the desktop, when none is up; the
# services, when the server had ended) outlive it with its output open, and
# CTest waits for that to close before it takes the program as done. So the
# program writes into two unlinked files, which tail copies out until the
# program ends.
run_wine() {
  local out err pid status
  out=$(mktemp "$WINEPREFIX.out.XXXXXX") && err=$(mktemp "$WINEPREFIX.err.XXXXXX") || return
  exec 5<>"$out" 6<>"$err"
  rm -f "$out" "$err"
  wine64 "$@" <&0 >&5 2>&6 5>&- 6>&- &
  pid=$!
  tail -q -s 0.1 --pid=$pid -c +1 -f /dev/fd/5 6>&- &
  tail -q -s 0.1 --pid=$pid -c +1 -f /dev/fd/6 5>&- >&2 &
  wait $pid
  status=$?
  wait
  exec 5>&- 6>&-
  return $status
}

# Whether a desktop (explorer.exe /desktop) of this prefix runs without a display.
displayless_desktop_up() {
  local p environment
  for p in /proc/[0-9]*; do
    # A process may end between the listing and the reading.
    { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -q 'explorer\.exe /desktop' || continue
    environment=$({ tr '\0' '\n' <"$p/environ"; } 2>/dev/null)
    grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environment" && ! grep -q '^DISPLAY=' <<<"$environment" && return 0
  done
  return 1
}

case "${1:-}" in
  --up)
    : "${WINEPREFIX:?${0##*/} --up needs WINEPREFIX}"
    export WINEPREFIX
    make_prefix || exit
    # A server that outlives each program, and Wine's services that it
    # keeps, spare every program their start (seconds under emulation); the
    # server ends itself a minute after its last program, should --down
    # never come (status 2: one already runs).
    wineserver -p60 </dev/null >>"$WINEPREFIX.log" 2>&1
    status=$?
    [ $status -eq 2 ] || [ $status -eq 0 ] || exit $status
    wine64 wineboot </dev/null >>"$WINEPREFIX.log" 2>&1
    status=$?
    # Without DISPLAY, wineboot's desktop (explorer.exe /desktop) has no
    # display, and a program that makes a window while it lasts gets no
    # graphics driver for good (AWT: "couldn't create component peer"). It
    # ends by itself a second or so later: --up returns once it has, or
    # after 10 s.
    for _ in $(seq 100); do
      displayless_desktop_up || break
      sleep 0.1
    done
    exit $status ;;
  --down)
    : "${WINEPREFIX:?${0##*/} --down needs WINEPREFIX}"
    export WINEPREFIX
    wineserver -k 2>/dev/null
    exit 0 ;;
esac

while [[ ${1:-} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
  export "${1?}"
  shift
done
[ $# -gt 0 ] || { echo "usage: ${0##*/} --up | --down | [NAME=VALUE]... PROGRAM [ARG...]" >&2; exit 2; }
program=$1; shift
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(cd "$(dirname "$program")/.." && pwd)/wine-prefix"
fi
export WINEPREFIX
make_prefix || exit
run_wine "$program" "$@"
status=$?
if [ "${WINE_RUN_STOP:-1}" = "1" ]; then
  wineserver -k 2>/dev/null
fi
exit $status
