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
# is stopped afterwards, unless a run's fixture holds it; CTest sets it to 0
# and stops the server once, when all its Wine tests are done.
# The prefix's fixture belongs to the run that set it up (fixture-guard.sh,
# its record WINEPREFIX.owner): another run's --up refuses and its --down
# leaves it; when that run ends without a --down, the fixture's guard stops
# it. Stopping the server ends every process of the prefix, those that qemu
# runs included.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Wine names a program's files on Linux in the locale's character set: only
# UTF-8 holds every name a Windows program can give (with no locale set, as
# under `env -i`, a folder named beyond ASCII cannot be made at all).
export LC_ALL=C.UTF-8
source "$here/fixture-guard.sh"
case ${0##*/} in
  windows-arm64.sh)
    if [ "${1:-}" = --up ]; then
      root=$("$here/arm64-wine/root.sh") || exit
    elif ! root=$("$here/arm64-wine/root.sh" --cached); then
      echo "arm64 Wine: this machine has no arm64 Wine root for this recipe: build-tools/runners/arm64-wine/root.sh builds it (as root)" >&2
      exit 127
    fi
    wine_dir=$root/root/usr/lib/wine
    # Every process of this Wine is qemu's, which the root holds.
    wine_home=$(readlink -f "$root") ;;
  *)
    # Debian's wine64 package installs it outside PATH.
    wine_dir=$(dirname "$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$')")
    wine_home=$(readlink -f "$wine_dir") ;;
esac
[ -x "$wine_dir/wine64" ] || { echo "${0##*/}: no wine64 in '$wine_dir': is Wine installed?" >&2; exit 127; }
export PATH="$wine_dir:$PATH"
export WINEDEBUG=${WINEDEBUG:--all}
# winemenubuilder would write the prefix's menus and file types into HOME
# (~/.local/share/applications, ~/.config/menus): it never runs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;${WINEDLLOVERRIDES:-mscoree,mshtml=}"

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
# program ends. Each is copied in whole lines (sed -u): a line half written
# when tail looks would otherwise have the other stream's lines spliced into
# it (seen: a JVM's -Xcheck:jni warning cut by the VM's own warnings).
run_wine() {
  local out err pid status
  out=$(mktemp "$WINEPREFIX.out.XXXXXX") && err=$(mktemp "$WINEPREFIX.err.XXXXXX") || return
  exec 5<>"$out" 6<>"$err"
  rm -f "$out" "$err"
  wine64 "$@" <&0 >&5 2>&6 5>&- 6>&- &
  pid=$!
  tail -q -s 0.1 --pid=$pid -c +1 -f /dev/fd/5 6>&- | sed -u '' 5>&- 6>&- &
  tail -q -s 0.1 --pid=$pid -c +1 -f /dev/fd/6 5>&- | sed -u '' 5>&- 6>&- >&2 &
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

# The processes of this prefix: this Wine's (qemu's, for arm64 Wine) with
# the prefix in their environment.
prefix_processes() {
  local environ
  for environ in $(grep -lsxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ); do
    case $(readlink -f "${environ%/environ}/exe" 2>/dev/null) in
      "$wine_home"/*) environ=${environ#/proc/} && echo "${environ%/environ}" ;;
    esac
  done
}

# Stops the prefix's server and every process of the prefix. The server ends
# its processes; under qemu-user one can outlive it and take no notice of
# SIGTERM (an arm64 services.exe was seen so, its server gone): what is left
# after 10 s is killed. Fails, naming them, if any outlives that.
stop_prefix() {
  local left
  wineserver -k 2>/dev/null
  for _ in $(seq 100); do
    left=$(prefix_processes)
    [ -n "$left" ] || return 0
    sleep 0.1
  done
  # shellcheck disable=SC2086 # one pid a word
  kill -KILL $left 2>/dev/null
  sleep 1
  left=$(prefix_processes)
  [ -n "$left" ] || return 0
  echo "${0##*/}: these processes of $WINEPREFIX outlived SIGKILL:" >&2
  ps -o pid,ppid,stat,args -p "$(echo $left | tr ' ' ,)" >&2
  return 1
}

# The server and its processes, which the fixture keeps up.
start_server() {
  local status
  make_prefix || return
  # A server that outlives each program, and Wine's services that it keeps,
  # spare every program their start (seconds under emulation); the server
  # ends itself a minute after its last program (status 2: one already runs).
  wineserver -p60 </dev/null >>"$WINEPREFIX.log" 2>&1
  status=$?
  [ $status -eq 2 ] || [ $status -eq 0 ] || return $status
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
  return $status
}

case "${1:-}" in
  --up)
    : "${WINEPREFIX:?${0##*/} --up needs WINEPREFIX}"
    export WINEPREFIX
    fixture_claim "$WINEPREFIX.owner" "the Wine server of $WINEPREFIX" || exit 1
    start_server 9>&-
    status=$?
    if [ $status -ne 0 ]; then
      stop_prefix 9>&-
      fixture_release "$WINEPREFIX.owner"
      exit $status
    fi
    fixture_guard "$WINEPREFIX.owner" "$here/${0##*/}" --down
    exit 0 ;;
  --down)
    : "${WINEPREFIX:?${0##*/} --down needs WINEPREFIX}"
    export WINEPREFIX
    fixture_claim "$WINEPREFIX.owner" "the Wine server of $WINEPREFIX" || exit 0
    stop_prefix 9>&-
    status=$?
    fixture_release "$WINEPREFIX.owner"
    exit $status ;;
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
if [ "${WINE_RUN_STOP:-1}" = "1" ] && ! fixture_held "$WINEPREFIX.owner"; then
  wineserver -k 2>/dev/null
fi
exit $status
