#!/usr/bin/env bash
# An X server for AWT in the Windows JVM under Wine (Wine draws its windows
# on X): Debian's Xvfb, on a display number it picks itself, 24-bit, its
# screen also kept as a file (Xvfb's -fbdir, XWD format) so that a test can
# read back what the X server itself shows.
#   xvfb.sh start FOLDER   starts it; FOLDER/display then holds ":N", and
#                          FOLDER/Xvfb_screen0 is the screen
#   xvfb.sh stop FOLDER    stops it
# windows-java.sh reads FOLDER/display.
set -euo pipefail
action=${1:?xvfb.sh start|stop FOLDER}
folder=${2:?xvfb.sh start|stop FOLDER}
case $action in
  start)
    "$0" stop "$folder"
    mkdir -p "$folder"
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
    echo "Xvfb on $(cat "$folder/display")" ;;
  stop)
    if [ -f "$folder/pid" ]; then
      kill "$(cat "$folder/pid")" 2>/dev/null || true
      rm -f "$folder/pid" "$folder/display"
    fi ;;
  *) echo "xvfb.sh start|stop FOLDER" >&2; exit 2 ;;
esac
