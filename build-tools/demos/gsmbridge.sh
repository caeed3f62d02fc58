#!/usr/bin/env bash
# gsmbridge demo: a speech clip (or the WAV file given) encoded to GSM 06.10
# frames through libgsmbridge.so and decoded back, into demo-out/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source build-tools/internal/presets.sh
build_dir=$(build_dir linux-x64)
jar=$build_dir/java/lullwatch-host.jar
if [ ! -f "$jar" ] || [ ! -f dist/linux-x64/libgsmbridge.so ]; then
  echo "gsmbridge demo: build linux-x64 first (build-tools/build.sh)" >&2
  exit 1
fi
echo "gsmbridge demo"
exec java -Djava.library.path=dist/linux-x64 -cp "$jar" com.lullwatch.demo.GsmDemo -o demo-out "$@"
