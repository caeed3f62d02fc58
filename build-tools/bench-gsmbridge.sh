#!/usr/bin/env bash
# Builds linux-x64 and runs the gsmbridge benchmark (about ten seconds): frames
# per second through AudioCodec against spandsp and libgsm from C and
# Tritonus's pure-Java coder, and the JNI path's ratio to direct spandsp.
set -euo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh
source build-tools/internal/presets.sh
configure_and_build linux-x64 gsmbridge gsmbench gsmbridge-bench
exec java @"$(build_dir linux-x64)/bench/gsmbridge/gsmbridge-bench.args"
