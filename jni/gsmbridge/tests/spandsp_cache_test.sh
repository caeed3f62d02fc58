#!/usr/bin/env bash
# spandsp's tarball in the machine's shared cache (jni/gsmbridge/spandsp/fetch-spandsp.sh),
# on a copy of that cache with the network taken away: reused as it is, also
# by a clean configure of jni/gsmbridge, whatever state apt's index beside it
# is in; a reconfigure rebuilds none of spandsp's units; an edited, added or
# removed file in the unpacked tree fails the build and the configure, naming
# the file; a tarball that is not the pinned one is refused and kept; and a
# cache without it gets one message naming the cache.
#   spandsp_cache_test.sh ROOT TOOLCHAIN_FILE
set -uo pipefail
root=$1 toolchain=$2
fetch=$root/jni/gsmbridge/spandsp/fetch-spandsp.sh
source "$root/build-tools/internal/cache-test.sh"
cached=$("$fetch") || exit 1

mkdir -p "$work/cache"
cp -a "$(dirname "$cached")" "$work/cache/"
copy=$work/cache/spandsp/$(basename "$cached")
got=$(offline "$fetch" 2>"$work/err")
[ "$got" = "$copy" ] || fail "the cached tarball was not reused without network: $(cat "$work/err")"

# The pin decides: an index that no longer checks out changes nothing.
for index in "$work"/cache/spandsp/apt/lists/*InRelease "$work"/cache/spandsp/apt/lists/*Sources*; do
  [ -e "$index" ] && printf x | dd of="$index" bs=1 seek=100 conv=notrunc 2>/dev/null
done
got=$(offline "$fetch" 2>"$work/err")
[ "$got" = "$copy" ] && [ -e "$copy" ] || fail "an altered index cost the good tarball: $(cat "$work/err")"

# Its own dist folder: what the configure records as shipping (dist/ships/)
# stays out of the tree's.
configure() { offline cmake -S "$root/jni/gsmbridge" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DLULLWATCH_DIST_DIR="$work/dist/windows-x86" >"$work/log" 2>&1; }
# Only the codec's units: they are what the cache and the pin are about.
build() { cmake --build "$work/build" --target spandsp_gsm0610 -j2 >"$work/log" 2>&1; }
units() { build; grep -c 'Building C object' "$work/log"; }
if configure && [ "$(units)" -gt 0 ] && configure; then
  rebuilt=$(units)
  [ "$rebuilt" = 0 ] || fail "configuring again rebuilt $rebuilt of spandsp's units"
else
  fail "a clean configure and build from the cache without network: $(tail -n 20 "$work/log")"
fi

# The unpacked tree, changed after a configure: the build and the next
# configure refuse it, naming the file; put back, it builds again.
src=$(echo "$work"/build/_deps/spandsp/source/spandsp-*/src)
unit=$src/gsm0610_lpc.c
cp "$unit" "$work/unit"
for change in "edit:was changed:gsm0610_lpc.c" "add:was added:stdlib.h" "remove:is missing:gsm0610_lpc.c"; do
  IFS=: read -r how says file <<<"$change"
  case $how in
    edit) echo "/* edited */" >>"$unit" ;;
    add) echo "#error shadowing the C library" >"$src/stdlib.h" ;;
    remove) rm "$unit" ;;
  esac
  build && fail "$how: the build took the changed tree"
  said "$work/log" "src/$file $says" || fail "$how: the build did not say '$file $says': $(tail -n 20 "$work/log")"
  configure && fail "$how: the configure took the changed tree"
  said "$work/log" "src/$file $says" || fail "$how: the configure did not say '$file $says': $(tail -n 20 "$work/log")"
  rm -f "$src/stdlib.h"
  cp -p "$work/unit" "$unit"
done
configure && build || fail "put back, the tree no longer builds: $(tail -n 20 "$work/log")"

# A tarball that is not the pinned one: refused with both hashes named, and
# left in the cache; the configure fails with that message.
printf x | dd of="$copy" bs=1 seek=4096 conv=notrunc 2>/dev/null
offline "$fetch" >/dev/null 2>"$work/err" && fail "an altered tarball was taken"
said "$work/err" "$copy has SHA-256 $(sha256sum <"$copy" | cut -d' ' -f1), not the" ||
  fail "no word of the altered tarball: $(cat "$work/err")"
[ -e "$copy" ] || fail "the altered tarball was deleted"
rm -rf "$work/build"
configure && fail "a configure took the altered tarball"
said "$work/log" "$copy has SHA-256" || fail "the configure did not say why: $(tail -n 20 "$work/log")"

# No tarball: it cannot be fetched here, and the message names the cache.
rm -f "$copy"
offline "$fetch" >/dev/null 2>"$work/err" && fail "a missing tarball was reported as fetched"
said "$work/err" "not in the cache $work/cache/spandsp and could not be fetched" ||
  fail "no message naming the cache: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "spandsp cache: reused offline whatever the index, reconfigure rebuilds nothing," \
  "a changed unpacked tree or tarball refused with the reason, nothing good deleted"
exit $((failures > 0))
