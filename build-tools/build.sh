#!/usr/bin/env bash
# Builds every deliverable this machine can build into dist/<target>/, and
# what the demos run (each tree's target deliverables-and-demos: no test
# program), then runs the demos. Each step says when it starts and how long
# it took. Build directories: $LULLWATCH_BUILD_DIR/<preset> (default
# build/<preset>); LULLWATCH_JOBS jobs at once (default: the CPU count).
set -euo pipefail
cd "$(dirname "$0")/.."
source build-tools/internal/script-lib.sh
started=$SECONDS
echo "checking the packages the build needs"
build-tools/bootstrap.sh
echo "packages checked in $(took "$started")"
for preset in "${DELIVERABLE_PRESETS[@]}"; do
  configure_and_build "$preset" deliverables-and-demos
done

# What a built library is for and where it goes, read from the file itself.
purpose() {
  local runpath
  case $1 in
    dist/windows-x86/*.dll) echo "ships  32-bit Windows JVM: beside the host's jar, on java.library.path" ;;
    dist/windows-x64/*.dll) echo "ships  64-bit Windows JVM: the same libraries; the Wine tests load these" ;;
    dist/windows-arm64/*.dll) echo "ships  arm64 JVM on Windows on Arm (Windows 10 or later): the same libraries" ;;
    dist/macos-x64/*.dylib) echo "ships  x86-64 macOS JVM (a per-architecture JRE bundle): beside the host's jar, on java.library.path" ;;
    dist/macos-arm64/*.dylib) echo "ships  arm64 (Apple-silicon) macOS JVM (a per-architecture JRE bundle): the same, signed" ;;
    dist/macos-universal/*.dylib) echo "ships  either macOS JVM (one app for both): the x86-64 and arm64 files joined; ship it or a thin one" ;;
    *)
      runpath=$(readelf -d "$1" 2>/dev/null | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
      case $runpath in
        "$PWD"/*) echo "tests  not shipped: built against stand-ins, loads them from" \
                    "$(cut -d/ -f1-2 <<<"${runpath#"$PWD"/}")/" ;;
        *) echo "tests  not shipped: this machine's JVM tests, benchmark and demo load it" ;;
      esac ;;
  esac
}
echo
echo "built into dist/ (ships: what a Java host loads; tests: for this machine only):"
# Windows x86 first, Linux last.
find dist -type f \( -name '*.dll' -o -name '*.so' -o -name '*.dylib' \) | sort -t/ -k2,2r -k3 |
  while read -r file; do
    read -r kind where <<<"$(purpose "$file")"
    printf '  %-5s  %-40s  %s\n' "$kind" "$file" "$where"
  done
echo
demos_started=$SECONDS
echo "running the demos"
build-tools/run.sh demo
echo
echo "demos run in $(took "$demos_started"); build.sh done in $(took "$started")"
