#!/usr/bin/env bash
# The Windows JVM runner: runs a Windows JVM's java.exe (a runtime that
# jvm/fetch-jdk.sh gives) under the machine's 64-bit Wine (windows-x64.sh), in
# a prefix of its own (WINEPREFIX), its AWT drawing on an X server of its own,
# Debian's Xvfb, whose folder is LULLWATCH_XVFB.
#   windows-jvm.sh --up     starts Xvfb on a display number it picks itself,
#                           24-bit, its screen also kept as a file (Xvfb's
#                           -fbdir, XWD format: LULLWATCH_XVFB/Xvfb_screen0)
#                           so that a test can read back what the X server
#                           itself shows (LULLWATCH_XVFB/display holds ":N");
#                           then makes the prefix and starts its server on
#                           that display
#   windows-jvm.sh --down   stops the prefix's server and Xvfb
#   windows-jvm.sh [NAME=VALUE]... JAVA.EXE [JAVA-ARG...]
#                           runs the JVM on that display with NAME=VALUE in
#                           its environment and returns its exit status
# Paths are this machine's: Wine's Z: drive is /, so the JVM takes /a/b as
# Z:\a\b; lists use ';'.
#
# The X server is this user's alone: a client needs the cookie in
# LULLWATCH_XVFB/auth (XAUTHORITY), and the folder, the screen file among
# it, is the user's only. Like the prefix's server, it belongs to the run
# that set it up (fixture-guard.sh, its record LULLWATCH_XVFB/owner): a
# second run's --up refuses and its --down leaves it, and it stops when that
# run ends, or after LULLWATCH_FIXTURE_LIFETIME seconds whatever happens.
#
# The JVM's output goes through jvm-output.awk, which prints the JDK's own
# -Xcheck:jni warnings as notes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fixture-guard.sh"

# Whether PID is the Xvfb (under timeout) of FOLDER: a pid file that outlived
# its server (a reboot) may name any process.
is_our_xvfb() {
  local words
  words=$({ tr '\0' '\n' <"/proc/$1/cmdline"; } 2>/dev/null) || return 1
  grep -qxF Xvfb <<<"$words" && grep -qxF -- "$2" <<<"$words"
}

# Stops the Xvfb of FOLDER; fails if it took a SIGKILL.
xvfb_stop() {
  local folder=$1 pid status=0
  [ -f "$folder/pid" ] || return 0
  pid=$(cat "$folder/pid")
  if is_our_xvfb "$pid" "$folder"; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
    if [ -d "/proc/$pid" ]; then
      echo "windows-jvm: Xvfb (pid $pid) outlived SIGTERM by 5 s: killed" >&2
      pkill -KILL -s "$pid"
      status=1
    fi
  fi
  rm -f "$folder/pid" "$folder/display" "$folder/auth"
  return $status
}

# Files made here, the screen file among them, are the user's only.
xvfb_start() (
  umask 077
  folder=$1
  # The cookie is in the file before the server reads it, for any display
  # number; the client's line, for the number the server takes, after.
  : >"$folder/auth"
  cookie=$(mcookie) && xauth -q -f "$folder/auth" add :0 . "$cookie" || exit 1
  # -displayfd: the number of a free display, written once the server takes
  # connections. timeout: the lifetime, should the guard go first.
  exec 3>"$folder/display.tmp"
  setsid timeout -k 10 "$fixture_lifetime" Xvfb -displayfd 3 -auth "$folder/auth" -screen 0 1280x1024x24 \
    -fbdir "$folder" -nolisten tcp </dev/null >"$folder/xvfb.log" 2>&1 3>&3 &
  echo $! >"$folder/pid"
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$folder/display.tmp" ] && break
    kill -0 "$(cat "$folder/pid")" 2>/dev/null || { cat "$folder/xvfb.log" >&2; echo "xvfb: Xvfb ended" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$folder/display.tmp" ] || { cat "$folder/xvfb.log" >&2; echo "xvfb: no display after 10 s" >&2; exit 1; }
  echo ":$(tr -d '\n' <"$folder/display.tmp")" >"$folder/display"
  rm -f "$folder/display.tmp"
  xauth -q -f "$folder/auth" add "$(cat "$folder/display")" . "$cookie" || exit 1
  echo "Xvfb on $(cat "$folder/display")"
)

# The display and the cookie of the X server in FOLDER, for the JVM and Wine.
xvfb_environment() {
  DISPLAY=$(cat "$1/display") || { echo "windows-jvm: no X server in $1" >&2; return 1; }
  export DISPLAY XAUTHORITY=$1/auth
}

up() {
  local folder=$1
  xvfb_stop "$folder"
  xvfb_start "$folder" || return
  # The prefix's desktop starts with the X server's display, so that every
  # window of the JVMs gets Wine's X11 driver. The prefix's fixture is this
  # run's too.
  (xvfb_environment "$folder" && LULLWATCH_FIXTURE_OWNER=$fixture_owner "$here/windows-x64.sh" --up)
}

case "${1:-}" in
  --up)
    folder=${LULLWATCH_XVFB:?windows-jvm.sh --up needs LULLWATCH_XVFB}
    (umask 077 && mkdir -p "$folder") && chmod 700 "$folder" || exit 1
    fixture_claim "$folder/owner" "the X server in $folder" || exit 1
    up "$folder" 9>&-
    status=$?
    if [ $status -ne 0 ]; then
      xvfb_stop "$folder"
      fixture_release "$folder/owner"
      exit $status
    fi
    fixture_guard "$folder/owner" "$here/windows-jvm.sh" --down
    exit 0 ;;
  --down)
    folder=${LULLWATCH_XVFB:?windows-jvm.sh --down needs LULLWATCH_XVFB}
    [ -d "$folder" ] || exec "$here/windows-x64.sh" --down
    fixture_claim "$folder/owner" "the X server in $folder" || exit 0
    LULLWATCH_FIXTURE_OWNER=$fixture_owner "$here/windows-x64.sh" --down 9>&-
    status=$?
    xvfb_stop "$folder" || status=1
    fixture_release "$folder/owner"
    exit $status ;;
esac

# The words before JAVA.EXE, JAVA.EXE, -showversion, the rest.
words=()
while [[ ${1:-} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
  words+=("$1")
  shift
done
[ $# -gt 0 ] || { echo "usage: windows-jvm.sh --up | --down | [NAME=VALUE]... JAVA.EXE [JAVA-ARG...]" >&2; exit 2; }
java=$1
shift
[ -f "$java" ] || { echo "windows-jvm: no $java" >&2; exit 127; }
words+=("$java" -showversion "$@")
if [ -n "${LULLWATCH_XVFB:-}" ]; then
  xvfb_environment "$LULLWATCH_XVFB" || exit 1
fi
# A java.exe that ends with a failure before the JVM printed its version was
# never started by Wine (seen once in a hundred or so starts under load, at
# once and without a message): nothing of the test ran, so it runs once more,
# and says so, unless its fixture has gone meanwhile (the run was stopped).
# A JVM that started and then ended, however silently, fails.
for attempt in 1 2; do
  "$here/windows-x64.sh" "${words[@]}" 2>&1 | awk -f "$here/jvm-output.awk"
  statuses=("${PIPESTATUS[@]}")
  status=${statuses[0]}
  [ "$status" -ne 0 ] && [ "${statuses[1]}" -eq 3 ] && [ $attempt -eq 1 ] || break
  [ -z "${LULLWATCH_XVFB:-}" ] || [ -f "$LULLWATCH_XVFB/display" ] || break
  echo "windows-jvm: $java ended with status $status before the JVM started (no version line): Wine did not start it; once more"
done
exit "$status"
