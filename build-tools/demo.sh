#!/usr/bin/env bash
# Runs a library's demo (jni/<library>/demo/run.sh) with the arguments given,
# or, with no argument, every library's demo; after build-tools/build.sh has
# built them (it runs this last). Paths among the arguments are taken from
# the folder it is run in.
#   build-tools/demo.sh [LIBRARY [ARGUMENTS...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/build-tools/internal/presets.sh"
if [ $# -gt 0 ]; then
  script=$(cd "$root" && library_script demo "$1")
  shift
  exec "$root/$script" "$@"
fi
cd "$root"
first=1
for library in $(libraries_with demo); do
  [ $first = 1 ] || echo
  first=0
  "$(library_script demo "$library")"
done
