#!/usr/bin/env bash
# Runs a library's benchmark (jni/<library>/bench/run.sh), which builds what it
# needs first and prints its figures against the best alternative, ending with
# its goals, "met" or "NOT met".
#   build-tools/bench.sh LIBRARY [ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
source build-tools/internal/presets.sh
if [ $# -eq 0 ]; then
  echo "usage: build-tools/bench.sh LIBRARY [ARGUMENTS...]; libraries: $(libraries_with bench | xargs)" >&2
  exit 2
fi
script=$(library_script bench "$1")
shift
exec "$script" "$@"
