#!/usr/bin/env bash
# The loader's benchmark: the time to the first native call of a fresh JVM
# (AudioCodec.open, gsmbridge.dll), on the pinned Windows JDK 25 under Wine:
#   loader, cold   through the loader from the Maven artifacts of dist/maven,
#                  as the consumer (loader/consumer/) takes them, into an
#                  empty extraction folder: found, checked, extracted, loaded
#   loader, warm   the same, the file already extracted: checked and loaded
#   loadLibrary    System.loadLibrary from dist/windows-x64/ on java.library.path
# each ROUNDS times (default 5), a JVM each, then the jars' sizes.
#   build-tools/run.sh bench loader [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build-tools/bootstrap.sh
source build-tools/internal/script-lib.sh
rounds=${1:-5}
on_wine windows-x64 loader.bench lullwatch-host
java=$(build-tools/jvm/fetch-jdk.sh windows-25)/bin/java.exe
work=$windows_dir/loader/bench
loader/consumer/build.sh "$work/consumer" "$PWD/dist/maven" >/dev/null
bench=$windows_dir/java/loader.bench.jar
target=$work/consumer/project/target
loader_path="$bench;$target/natives-consumer.jar;$target/lib/*"

# run LABEL JAVA-ARG...: one JVM; its line (a Windows line: CR LF), labelled, to the figures.
run() {
  local label=$1
  shift
  build-tools/runners/windows-jvm.sh "$java" --enable-native-access=ALL-UNNAMED "$@" com.lullwatch.bench.LoadBench \
    | tr -d '\r' | sed -n "s/^first native call \([0-9.]*\) ms after main, JVM up \([0-9]*\) ms$/$label \1 \2/p" >>"$work/figures"
}
rm -f "$work/figures"
for round in $(seq "$rounds"); do
  extract=$work/extract-$round
  rm -rf "$extract"
  run "loader,cold" -Dlullwatch.natives.extract="$extract" -cp "$loader_path"
  run "loader,warm" -Dlullwatch.natives.extract="$extract" -cp "$loader_path"
  run "loadLibrary" -Djava.library.path="$PWD/dist/windows-x64" -cp "$bench;$windows_dir/java/lullwatch-host.jar"
done

python3 - "$work/figures" "$rounds" <<'PY'
import statistics
import sys

rows = [line.split() for line in open(sys.argv[1])]
print(f"time to the first native call (AudioCodec.open), JDK 25 under Wine, {sys.argv[2]} JVMs each:")
print(f"  {'':<14}{'median (ms)':>14}{'fastest (ms)':>14}{'JVM up, median (ms)':>22}")
for label in ("loader,cold", "loader,warm", "loadLibrary"):
    times = [float(r[1]) for r in rows if r[0] == label]
    up = [int(r[2]) for r in rows if r[0] == label]
    if not times:
        sys.exit(f"  {label}: no figures")
    print(f"  {label:<14}{statistics.median(times):>14.1f}{min(times):>14.1f}{statistics.median(up):>22.0f}")
PY
echo
echo "the Maven artifacts (dist/maven):"
find dist/maven -name '*.jar' -printf '  %-58f %8s bytes\n' | sort
