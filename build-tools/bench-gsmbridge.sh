#!/usr/bin/env bash
# Builds linux-x64 and runs the gsmbridge benchmark (about ten seconds): frames
# per second through AudioCodec against spandsp and libgsm from C and
# Tritonus's pure-Java coder, and the JNI path's ratio to direct spandsp.
set -euo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh
build_dir=${LULLWATCH_BUILD_DIR:-build/linux-x64}
log=$build_dir.bench.log
mkdir -p "$(dirname "$log")"
if ! { cmake --preset linux-x64 -B "$build_dir" &&
       cmake --build "$build_dir" -j"$(nproc)" --target gsmbridge gsmbench gsmbridge-bench; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "build failed; the whole log is $log" >&2
  exit 1
fi
exec java @"$build_dir/bench/gsmbridge/gsmbridge-bench.args"
