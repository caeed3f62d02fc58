#!/usr/bin/env bash
# gsmbridge's benchmark (about ten seconds), built first: frames per second
# through AudioCodec against spandsp and libgsm from C and Tritonus's
# pure-Java coder, and the JNI path's ratio to direct spandsp.
#   build-tools/run.sh bench gsmbridge
set -euo pipefail
cd "$(dirname "$0")/../../.."
build-tools/bootstrap.sh
source build-tools/internal/script-lib.sh
configure_and_build linux-x64 gsmbridge.bench
exec java @"$(build_dir linux-x64)/gsmbridge/gsmbridge.bench.args"
