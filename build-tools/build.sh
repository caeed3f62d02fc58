#!/usr/bin/env bash
# Builds every deliverable this machine can build into dist/<target>/, and
# what the demos run (each tree's target deliverables-and-demos: no test
# program), then runs the demos. Each step says when it starts and how long
# it took. Build directories: $LULLWATCH_BUILD_DIR/<preset> (default
# build/<preset>); LULLWATCH_JOBS jobs at once (default: the CPU count).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
echo "checking the packages the build needs"
build-tools/bootstrap.sh
# After bootstrap: the list of presets is read with python3, which it installs.
source build-tools/internal/script-lib.sh
echo "packages checked in $(took "$started")"
for preset in "${DELIVERABLE_PRESETS[@]}"; do
  configure_and_build "$preset" deliverables-and-demos
done
# The Maven artifacts of what the presets built for the release.
make_maven_repo

# What a built library is for and where it goes: a file the build recorded
# for the release is for the JVM its folder is for (the archive README's list,
# release_files.py purposes); any other, for this machine, read from the file itself.
declare -A release
while read -r file whom; do
  release[$file]=$whom
done < <(python3 build-tools/internal/release_files.py purposes)
purpose() {
  local runpath
  if [ -n "${release[$1]:-}" ]; then
    echo "release  for ${release[$1]}"
    return
  fi
  runpath=$(readelf -d "$1" 2>/dev/null | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  case $runpath in
    "$PWD"/*) echo "tests    not in the release: built against fakes, loads them from" \
                "$(cut -d/ -f1-2 <<<"${runpath#"$PWD"/}")/" ;;
    *) echo "tests    not in the release: this machine's JVM tests, benchmark and demo load it" ;;
  esac
}
echo
echo "built into dist/ (release: what a Java host loads; tests: for this machine only):"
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
