#!/usr/bin/env bash
# The gsmbridge demo (demo/gsmbridge.demo.sh) run from a folder of the user's: the input
# and -o are taken from there, not from the repository; its version line.
#   demo_script_test.sh DEMO_SCRIPT   (LULLWATCH_BUILD_DIR: the folder of the linux-x64 tree)
set -euo pipefail
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# One line, as --help says, and before the run's own lines the same line.
version=$("$demo" --version)
[[ $version =~ ^"lullwatch natives "[0-9.]+$ ]] || { echo "--version printed: $version" >&2; exit 1; }
"$demo" -o made >run.out
first=$(head -n 1 run.out)
[ "$first" = "gsmbridge demo, $version" ] || { echo "a run's first line: $first" >&2; exit 1; }
"$demo" made/speech.wav -o again >/dev/null
for f in made/speech.wav again/speech.gsm again/speech.decoded.wav; do
  [ -s "$f" ] || { echo "missing in the folder it was run from: $f" >&2; exit 1; }
done
echo "relative input and -o taken from $work"
