#!/usr/bin/env bash
# Proves that the release archive does not depend on the machine, the path,
# the cache or the time it was built at: builds the release files again in a copy of
# this tree at another path, with another cache, pinned to one CPU with one
# job (so a tool that splits its work by the CPUs it sees does so
# differently), later, from files of other times, with another umask and
# time zone; makes the archive there (and so the Maven artifacts it
# carries, whose loader release.sh builds) and compares it byte for byte
# with dist/release/'s; when they differ, diffoscope says where, down inside
# a zip's entries and a PE's sections. What is built is what the
# release records (dist/release-files/) say makes each release file
# (build-tools/internal/release_files.py builds), so a new deliverable is covered
# as soon as the build records it. Run after build-tools/release.sh.
#
# The copy is $LULLWATCH_BUILD_DIR/elsewhere/ (default build/elsewhere/),
# removed again when the archives agree.
#   rebuild-elsewhere.sh
#   rebuild-elsewhere.sh --compare HERE THERE   only the comparison of two archives
set -euo pipefail
cd "$(dirname "$0")/../.."
source build-tools/internal/script-lib.sh

# compare HERE THERE: the verdict is the bytes'; diffoscope only explains it
# (its report cut at 200 kB, a PE's disassembly being long).
compare() {
  if cmp -s "$1" "$2"; then
    echo "the same bytes: $1 and $2"
    return 0
  fi
  diffoscope --text - --max-text-report-size 200000 "$1" "$2" || true
  echo "NOT the same bytes: $1 and $2"
  return 1
}
if [ "${1:-}" = --compare ]; then
  compare "$2" "$3"
  exit
fi

version=$(head -n 1 VERSION)
archive=$PWD/dist/release/lullwatch-natives-$version.zip
if [ ! -f "$archive" ]; then
  echo "rebuild-elsewhere: no $archive; run build-tools/release.sh first" >&2
  exit 1
fi
work=$(build_dir elsewhere)
copy=$work/lullwatch-natives-copy
rm -rf "$work"
mkdir -p "$copy"
tree_copy "$copy"
# Another cache as well, at a path with a space, holding only what was
# fetched (the pinned tarballs, wheels and .deb, each in its hash's folder):
# Zig, the Java runtimes and libc++'s headers are unpacked there afresh, and
# Zig builds its C runtime there anew, from another folder.
cache="$work/another cache"
machine_cache=$(build-tools/internal/cache-dir.sh)
(cd "$machine_cache" && find . -mindepth 3 -maxdepth 3 \( -name '*.tgz' -o -name '*.tar.xz' -o -name '*.whl' -o -name '*.deb' \) -print0 \
  | tar --null --files-from=- -cf -) | (mkdir -p "$cache" && tar -C "$cache" -xf -)
builds=$(python3 build-tools/internal/release_files.py builds)
# The archive names the commit and takes its time: the copy reads them from
# this tree's repository.
GIT_DIR=$(git rev-parse --absolute-git-dir)
export GIT_DIR

# One CPU: the first of those this process may run on (CPU 0 need not be one).
cpu=$(taskset -cp $$ | sed 's/.*: *//; s/[,-].*//')
start=$(date +%s)
(
  cd "$copy"
  umask 077
  export TZ=Pacific/Kiritimati
  unset LULLWATCH_BUILD_DIR SOURCE_DATE_EPOCH CMAKE_BUILD_PARALLEL_LEVEL MAKEFLAGS
  export LULLWATCH_CACHE_DIR=$cache
  while read -r preset targets; do
    log=build/$preset.log
    mkdir -p build
    # shellcheck disable=SC2086  # the targets are words
    if ! { taskset -c "$cpu" cmake --preset "$preset" \
        && taskset -c "$cpu" cmake --build "build/$preset" -j1 ${targets:+--target $targets}; } >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "rebuild-elsewhere: the build of $preset in $copy failed; the whole log is $copy/$log"
      exit 1
    fi
    echo "rebuilt ${targets:-everything} of $preset on CPU $cpu alone"
  done <<<"$builds"
  taskset -c "$cpu" build-tools/release.sh >build/release.log 2>&1 \
    || { tail -n 40 build/release.log; echo "rebuild-elsewhere: release.sh failed in $copy"; exit 1; }
)
echo "rebuilt in $(($(date +%s) - start)) s, at $copy"

compare "$archive" "$copy/dist/release/$(basename "$archive")"
rm -rf "$work"
