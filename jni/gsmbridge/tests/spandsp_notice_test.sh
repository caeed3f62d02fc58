#!/usr/bin/env bash
# gsmbridge's third-party notice names the spandsp that spandsp.pin pins: on
# a copy of the notice and the pin, another version in the pin is the one
# the notice names (build-tools/internal/release_files.py, as the release reads
# it), and the pinned one is named nowhere in it.
#   spandsp_notice_test.sh ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# notice ROOT: gsmbridge's notice section as the release has it, on one line.
notice() {
  python3 -c '
import sys
sys.path.insert(0, sys.argv[1] + "/build-tools/internal")
import release_files
print("\n".join(section for _, section in release_files.notices(sys.argv[1]) if section.startswith("spandsp")))
' "$1" | tr -s ' \n' '  '
}

pinned=$(sed -n 's/^version=//p' "$root/jni/gsmbridge/spandsp/spandsp.pin")
notice "$root" | grep -qF "apt-get source spandsp=$pinned\`" || fail "the notice does not name the pinned spandsp $pinned"

mkdir -p "$work/jni/gsmbridge/spandsp" "$work/build-tools"
cp "$root/jni/gsmbridge/third-party-notice.txt.in" "$work/jni/gsmbridge/"
cp -r "$root/build-tools/internal" "$work/build-tools/"
sed "s/^version=.*/version=9.8.7+repack-3/" "$root/jni/gsmbridge/spandsp/spandsp.pin" >"$work/jni/gsmbridge/spandsp/spandsp.pin"
notice "$work" >"$work/notice"
grep -qF "source package spandsp 9.8.7+repack-3)" "$work/notice" ||
  fail "the notice does not name the new pin's version as its source package: $(cat "$work/notice")"
grep -qF "apt-get source spandsp=9.8.7+repack-3\`" "$work/notice" ||
  fail "the notice does not name the new pin's version to fetch: $(cat "$work/notice")"
upstream=${pinned%%[+-]*}
grep -qF "$upstream" "$work/notice" && fail "the notice names the old pin's version $upstream beside the new one"

[ "$failures" -eq 0 ] && echo "spandsp notice: names the version spandsp.pin gives, and no other"
exit $((failures > 0))
