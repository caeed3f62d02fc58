#!/usr/bin/env bash
# Soak runs of the libraries named, or of every library that has one
# (jni/<library>/soak/run.sh): long runs, each program printing a line of
# progress every 15 seconds or sooner, then its figures and a verdict. Exits
# non-zero when any verdict fails. About four minutes in all (seven on a
# busy machine), nearly all of it on Wine's Core Audio.
#   build-tools/soak.sh [LIBRARY...]
# Build directories: $LULLWATCH_BUILD_DIR/<preset> (default build/<preset>);
# each run.sh builds only its soak programs and what they load.
set -uo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh || exit 1
source build-tools/internal/presets.sh
[ $# -gt 0 ] || set -- $(libraries_with soak)

failed=()
for library in "$@"; do
  script=$(library_script soak "$library") || exit 2
  "$script" || failed+=("$library")
done
echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "soak: every verdict PASS"
else
  echo "soak: FAILED: ${failed[*]}"
  exit 1
fi
