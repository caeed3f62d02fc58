#!/usr/bin/env bash
# Runs a Windows JVM's java.exe under the machine's 64-bit Wine
# (internal/wine-run.sh: the build tree's prefix, WINEPREFIX), on the X
# server of xvfb.sh, and returns its exit status.
#   windows-java.sh RUNTIME JAVA-ARGUMENTS...
# RUNTIME is a folder fetch-jdk.sh gives; LULLWATCH_XVFB names the folder of
# the running X server (xvfb.sh start). Paths are this machine's: Wine's Z:
# drive is /, so the JVM takes /a/b as Z:\a\b; lists use ';'.
#
# -Xcheck:jni warnings are the test's business (the CTest test fails on any),
# but for the JDK's own: AWT's native code makes JNI calls without checking for
# an exception, on every JDK here (the toolkit thread's event loop, and with a
# window shown, a peer's font and GDI's fills). Such a warning is told apart by
# the frame under it, a native method of the JDK's java.desktop module, and
# printed as a note.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runtime=${1:?windows-java.sh RUNTIME JAVA-ARGUMENTS...}
shift
[ -f "$runtime/bin/java.exe" ] || { echo "windows-java: no bin/java.exe in $runtime" >&2; exit 127; }
if [ -n "${LULLWATCH_XVFB:-}" ]; then
  DISPLAY=$(cat "$LULLWATCH_XVFB/display") || { echo "windows-java: no X server in $LULLWATCH_XVFB" >&2; exit 1; }
  export DISPLAY
fi
"$here/../internal/wine-run.sh" "$runtime/bin/java.exe" "$@" 2>&1 | awk '
  # A warning and the first frame under it, held until the frame says whose it is.
  held != "" {
    if ($0 ~ /^[ \t]+at [^ (]+\(java\.desktop@[^\/)]*\/Native Method\)/)
      sub(/^WARNING in native method:/, "note: the JDK'"'"'s own -Xcheck:jni warning (java.desktop):", held)
    print held; held = ""
  }
  /^WARNING in native method:/ { held = $0; next }
  { print; fflush() }
  END { if (held != "") print held }'
exit "${PIPESTATUS[0]}"
