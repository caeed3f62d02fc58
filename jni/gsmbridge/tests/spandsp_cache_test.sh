#!/usr/bin/env bash
# spandsp's tarball in the machine's shared cache (jni/gsmbridge/spandsp/fetch-spandsp.sh),
# on a copy of that cache with the network taken away: reused as it is, also
# by a clean configure of jni/gsmbridge; a reconfigure rebuilds none of
# spandsp's units; an altered tarball is refused, and a cache without it gets
# one message naming the cache.
#   spandsp_cache_test.sh ROOT TOOLCHAIN_FILE
set -uo pipefail
root=$1 toolchain=$2
fetch=$root/jni/gsmbridge/spandsp/fetch-spandsp.sh
unshare -n true 2>/dev/null || { echo "unshare -n is not available here: the network cannot be taken away"; exit 77; }
cached=$("$fetch") || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
offline() { LULLWATCH_CACHE_DIR=$work/cache unshare -n "$@"; }

mkdir -p "$work/cache"
cp -a "$(dirname "$cached")" "$work/cache/"
copy=$work/cache/spandsp/$(basename "$cached")
got=$(offline "$fetch" 2>"$work/err")
[ "$got" = "$copy" ] || fail "the cached tarball was not reused without network: $(cat "$work/err")"

configure() { offline cmake -S "$root/jni/gsmbridge" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release >>"$work/log" 2>&1; }
# Only the codec's units: gsmbridge itself would land in dist/.
units() { cmake --build "$work/build" --target spandsp_gsm0610 -j2 2>&1 | tee -a "$work/log" | grep -c 'Building C object'; }
if configure && [ "$(units)" -gt 0 ] && configure; then
  rebuilt=$(units)
  [ "$rebuilt" = 0 ] || fail "configuring again rebuilt $rebuilt of spandsp's units"
else
  fail "a clean configure and build from the cache without network: $(tail -n 20 "$work/log")"
fi

# Altered in the cache: refused and fetched again, which cannot be done here.
printf x | dd of="$copy" bs=1 seek=4096 conv=notrunc 2>/dev/null
offline "$fetch" >/dev/null 2>"$work/err" && fail "an altered tarball was taken"
grep -qF "$copy does not match Debian's signed index" "$work/err" || fail "no word of the altered tarball: $(cat "$work/err")"
grep -qF "not in the cache $work/cache/spandsp and could not be fetched" "$work/err" ||
  fail "no message naming the cache: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "spandsp cache: reused offline, reconfigure rebuilds nothing, altered tarball refused"
exit $((failures > 0))
