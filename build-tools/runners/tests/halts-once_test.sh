#!/usr/bin/env bash
# A JVM that started and then ended silently half way fails under the Windows
# JVM runner, and is not run again: a second run (which HaltsOnceTest.java
# passes) would turn the crash into a pass.
#   halts-once_test.sh RUNNER JAVA.EXE JAVA-ARG...   (JUnit selecting HaltsOnceTest)
set -uo pipefail
runner=$1
shift
# In the current folder (CTest's, in the build tree), so that nothing is
# left in /tmp when CTest kills the test.
marker=$PWD/halts-once.started
rm -f "$marker"
out=$("$runner" HALTS_ONCE_MARKER="$marker" "$@" 2>&1)
status=$?
printf '%s\n' "$out"
[ -f "$marker" ] || { echo "FAIL: the test class never ran"; exit 1; }
rm -f "$marker"
if grep -q "once more" <<<"$out"; then
  echo "FAIL: the runner ran the JVM again after it had started (status $status)"
  exit 1
fi
# HaltsOnceTest.HALT_STATUS
[ $status -eq 7 ] || { echo "FAIL: status $status, not the halt's 7"; exit 1; }
echo "ok: the JVM that halted half way failed with its own status, run once"
