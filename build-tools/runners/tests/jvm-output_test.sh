#!/usr/bin/env bash
# The Windows JVM runner's output filter (jvm-output.awk) on small samples of
# a JVM's output, the VM's own lines falling between a -Xcheck:jni warning
# and its first frame as they do on a busy machine: a warning whose first
# frame is a native method of the JDK's java.desktop is a note, any other
# stays a warning (which fails the test); the exit status says whether the
# launcher's version line came.
set -uo pipefail
filter=$(dirname "$0")/../jvm-output.awk
failures=0

warning='WARNING in native method: JNI call made without checking exceptions when required to from CallVoidMethod'
note="note: the JDK's own -Xcheck:jni warning (java.desktop): JNI call made without checking exceptions when required to from CallVoidMethod"
vm='OpenJDK 64-Bit Server VM warning: Attempt to get process group affinity failed: Call not implemented'
jdk_frame=$'\tat sun.awt.windows.WToolkit.eventLoop(java.desktop@21.0.5/Native Method)'
our_frame=$'\tat com.lullwatch.AudioCodec.nativeEncode(Native Method)'
version='openjdk version "21.0.5" 2024-10-15 LTS'

# check NAME EXPECTED-STATUS INPUT EXPECTED-OUTPUT (lines joined by newlines)
check() {
  local out status
  out=$(printf '%s\n' "$3" | awk -f "$filter")
  status=$?
  if [ "$out" != "$4" ] || [ $status -ne "$2" ]; then
    printf 'FAIL %s: status %s (wanted %s), output:\n%s\nwanted:\n%s\n' "$1" $status "$2" "$out" "$4"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

lines() { printf '%s\n' "$@"; }

check "the JDK's frame right under its warning: a note" 0 \
  "$(lines "$version" "$warning" "$jdk_frame")" \
  "$(lines "$version" "$note" "$jdk_frame")"
check "the JDK's frame after the VM's own lines: a note, the lines kept in order" 0 \
  "$(lines "$version" "$warning" "$vm" "$vm" "$jdk_frame" "done")" \
  "$(lines "$version" "$note" "$vm" "$vm" "$jdk_frame" "done")"
check "our frame after the VM's own line: stays a warning" 0 \
  "$(lines "$version" "$warning" "$vm" "$our_frame" "$jdk_frame")" \
  "$(lines "$version" "$warning" "$vm" "$our_frame" "$jdk_frame")"
check "a warning at the end with no frame: stays a warning" 0 \
  "$(lines "$version" "$warning" "$vm")" \
  "$(lines "$version" "$warning" "$vm")"
check "a warning that another follows before a frame: stays a warning" 0 \
  "$(lines "$version" "$warning" "$vm" "$warning" "$jdk_frame")" \
  "$(lines "$version" "$warning" "$vm" "$note" "$jdk_frame")"
check "no version line: the JVM never started" 3 \
  "$(lines "$vm" "$vm")" \
  "$(lines "$vm" "$vm")"
check "no output at all: the JVM never started" 3 "" ""

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
