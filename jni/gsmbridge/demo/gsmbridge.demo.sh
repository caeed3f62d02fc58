#!/usr/bin/env bash
# gsmbridge demo: a speech clip (or the WAV file given) encoded to GSM 06.10
# frames through libgsmbridge.so and decoded back, into demo-out/ (or -o DIR).
# Paths given are taken from where it is run; --help says more. Its first
# line, "gsmbridge demo, " and the version, is the Java program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build_dir=$(cd "$root" && source build-tools/internal/script-lib.sh && build_dir linux-x64)
jar=$build_dir/java/lullwatch-host.jar
if [ ! -f "$jar" ] || [ ! -f "$root/dist/linux-x64/libgsmbridge.so" ]; then
  echo "gsmbridge demo: build linux-x64 first (build-tools/build.sh)" >&2
  exit 1
fi
# The repository's demo-out/, named from here when it lies below. The user's
# own -o comes later and wins.
out=$(realpath -m --relative-to=. "$root/demo-out")
case $out in ..*) out=$root/demo-out ;; esac
exec java -Djava.library.path="$root/dist/linux-x64" -cp "$jar" com.lullwatch.demo.GsmDemo -o "$out" "$@"
