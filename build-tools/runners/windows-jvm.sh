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
# -Xcheck:jni warnings are the test's business (the CTest test fails on any),
# but for the JDK's own: AWT's native code makes JNI calls without checking for
# an exception, on every JDK here (the toolkit thread's event loop, and with a
# window shown, a peer's font and GDI's fills). Such a warning is told apart by
# the frame under it, a native method of the JDK's java.desktop module, and
# printed as a note.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

xvfb_down() {
  if [ -f "$1/pid" ]; then
    kill "$(cat "$1/pid")" 2>/dev/null || true
    rm -f "$1/pid" "$1/display"
  fi
}

xvfb_up() {
  local folder=$1
  xvfb_down "$folder"
  mkdir -p "$folder" || exit 1
  # -displayfd: the number of a free display, written once the server takes connections.
  exec 3>"$folder/display.tmp"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$folder" -nolisten tcp \
    </dev/null >"$folder/xvfb.log" 2>&1 3>&3 &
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
  echo "Xvfb on $(cat "$folder/display")"
}

case "${1:-}" in
  --up)
    xvfb_up "${LULLWATCH_XVFB:?windows-jvm.sh --up needs LULLWATCH_XVFB}"
    # The prefix's desktop starts with the X server's display, so that every
    # window of the JVMs gets Wine's X11 driver.
    DISPLAY=$(cat "$LULLWATCH_XVFB/display") "$here/windows-x64.sh" --up
    exit ;;
  --down)
    "$here/windows-x64.sh" --down
    xvfb_down "${LULLWATCH_XVFB:?windows-jvm.sh --down needs LULLWATCH_XVFB}"
    exit ;;
esac

java=
for word in "$@"; do
  [[ $word =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || { java=$word; break; }
done
[ -n "$java" ] || { echo "usage: windows-jvm.sh --up | --down | [NAME=VALUE]... JAVA.EXE [JAVA-ARG...]" >&2; exit 2; }
[ -f "$java" ] || { echo "windows-jvm: no $java" >&2; exit 127; }
if [ -n "${LULLWATCH_XVFB:-}" ]; then
  DISPLAY=$(cat "$LULLWATCH_XVFB/display") || { echo "windows-jvm: no X server in $LULLWATCH_XVFB" >&2; exit 1; }
  export DISPLAY
fi
# A java.exe that ends with a failure before printing a word was never
# started by Wine (seen once in a hundred or so starts under load, at once
# and without a message): nothing of the test ran, so it runs once more, and
# says so. A JVM that starts prints before it loads any library of ours.
printed=$(mktemp) || exit 1
for attempt in 1 2; do
  "$here/windows-x64.sh" "$@" 2>&1 | tee "$printed" | awk '
    # A warning and the first frame under it, held until the frame says whose it is.
    held != "" {
      if ($0 ~ /^[ \t]+at [^ (]+\(java\.desktop@[^\/)]*\/Native Method\)/)
        sub(/^WARNING in native method:/, "note: the JDK'"'"'s own -Xcheck:jni warning (java.desktop):", held)
      print held; held = ""
    }
    /^WARNING in native method:/ { held = $0; next }
    { print; fflush() }
    END { if (held != "") print held }'
  status=${PIPESTATUS[0]}
  [ "$status" -ne 0 ] && [ ! -s "$printed" ] && [ $attempt -eq 1 ] || break
  echo "windows-jvm: $java ended with status $status before printing anything: Wine did not start it; once more"
done
rm -f "$printed"
exit "$status"
