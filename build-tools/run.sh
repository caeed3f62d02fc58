#!/usr/bin/env bash
# Runs a program of a library that is not a test: its benchmark, soak or
# demo, through its run script jni/<library>/<kind>/<library>.<kind>.sh,
# which builds what it needs first (the CMake target <library>.<kind>).
#   build-tools/run.sh bench LIBRARY [ARGUMENTS...]   figures against the best
#                        alternative, ending with its goals, "met" or "NOT met"
#   build-tools/run.sh soak [LIBRARY]   long runs, each program printing a line
#                        of progress every 15 seconds or sooner, then its
#                        figures and a verdict; without a library, every
#                        library's soak (about four minutes); fails on any
#                        failed verdict
#   build-tools/run.sh demo [LIBRARY [ARGUMENTS...]]   without a library, every
#                        library's demo (build-tools/build.sh runs this last)
# Paths among the arguments are taken from the folder it is run in.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/build-tools/internal/script-lib.sh"
kind=${1:-}
case $kind in
  bench | soak | demo) shift ;;
  *)
    echo "usage: build-tools/run.sh bench|soak|demo [LIBRARY [ARGUMENTS...]]" >&2
    exit 2 ;;
esac

if [ $# -gt 0 ]; then
  script=$(cd "$root" && library_script "$kind" "$1") || exit 2
  shift
  exec "$root/$script" "$@"
fi
[ "$kind" != bench ] || { echo "usage: build-tools/run.sh bench LIBRARY [ARGUMENTS...]; libraries: $(cd "$root" && libraries_with bench | xargs)" >&2; exit 2; }

# Every library's run script of that kind, one after the other.
cd "$root"
failed=()
first=1
for library in $(libraries_with "$kind"); do
  [ $first = 1 ] || echo
  first=0
  "$(library_script "$kind" "$library")" || failed+=("$library")
done
if [ "$kind" = soak ]; then
  echo
  if [ ${#failed[@]} -eq 0 ]; then echo "soak: every verdict PASS"; else echo "soak: FAILED: ${failed[*]}"; fi
fi
[ ${#failed[@]} -eq 0 ]
