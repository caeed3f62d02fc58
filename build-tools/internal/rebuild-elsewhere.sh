#!/usr/bin/env bash
# Proves that the release archive does not depend on the machine, the path,
# the cache or the time it was built at: builds the release files again in a copy of
# this tree at another path, with another cache, pinned to one CPU with one
# job (so a tool that splits its work by the CPUs it sees does so
# differently), later, from files of other times, with another umask and
# time zone; makes the archive there (and so the Maven artifacts it
# carries, whose loader release.sh builds) and compares it byte for byte
# with dist/release/'s, naming every file that differs. What is built is what the
# release records (dist/release-files/) say makes each release file
# (build-tools/internal/release_files.py builds), so a new deliverable is covered
# as soon as the build records it. Run after build-tools/release.sh.
#
# The copy is $LULLWATCH_BUILD_DIR/elsewhere/ (default build/elsewhere/),
# removed again when the archives agree.
set -euo pipefail
cd "$(dirname "$0")/../.."
source build-tools/internal/script-lib.sh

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

python3 - "$archive" "$copy/dist/release/$(basename "$archive")" <<'EOF'
import sys
import zipfile

here, there = sys.argv[1:]
with open(here, "rb") as f, open(there, "rb") as g:
    if f.read() == g.read():
        print(f"the same bytes: {here} and the archive built elsewhere")
        sys.exit(0)
with zipfile.ZipFile(here) as a, zipfile.ZipFile(there) as b:
    entries_a = {i.filename: i for i in a.infolist()}
    entries_b = {i.filename: i for i in b.infolist()}
    for name in sorted(entries_a.keys() - entries_b.keys()):
        print(f"DIFFERS {name}: only in this build's archive")
    for name in sorted(entries_b.keys() - entries_a.keys()):
        print(f"DIFFERS {name}: only in the archive built elsewhere")
    for name in sorted(entries_a.keys() & entries_b.keys()):
        ia, ib = entries_a[name], entries_b[name]
        if a.read(name) != b.read(name):
            print(f"DIFFERS {name}: its bytes")
        elif (ia.date_time, ia.external_attr, ia.compress_type) != (ib.date_time, ib.external_attr, ib.compress_type):
            print(f"DIFFERS {name}: its time, mode or compression in the archive")
    if [i.filename for i in a.infolist()] != [i.filename for i in b.infolist()]:
        print("DIFFERS: the order of the entries")
print(f"NOT the same bytes: {here} and {there}")
sys.exit(1)
EOF
rm -rf "$work"
