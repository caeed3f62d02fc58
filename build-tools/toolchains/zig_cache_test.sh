#!/usr/bin/env bash
# The pinned Zig in the machine's shared cache (fetch-zig.sh beside this), on
# a copy of that cache with the network taken away: reused as it is, its
# unpacked tree too; a tree whose stamp is not the pin's hash is unpacked
# again; a tarball that is not the pinned one is refused, with both hashes,
# and kept; a cache without it gets a message naming the cache.
#   zig_cache_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fetch=$here/fetch-zig.sh
source "$here/../internal/cache-test.sh"
zig=$("$fetch") || exit 1

mkdir -p "$work/cache/zig"
tarball=$(ls "$(dirname "$zig")"/../../*.tgz)
cp "$tarball" "$work/cache/zig/"
copy=$work/cache/zig/$(basename "$tarball")
version=$(sed -n 's/^version=//p' "$here/zig.pin")

got=$(offline "$fetch" 2>"$work/err")
[ "$(offline "$got" version 2>&1)" = "$version" ] || fail "the cached tarball gave no zig $version: $got $(cat "$work/err")"
tree=$(dirname "$(dirname "$got")")
touch "$tree/package/mark"
[ "$(offline "$fetch" 2>"$work/err")" = "$got" ] && [ -e "$tree/package/mark" ] \
  || fail "the unpacked tree was not reused: $(cat "$work/err")"

# A stamp of another hash: the tree is not the pinned tarball's.
echo 0000 >"$tree/.tarball-sha256"
[ "$(offline "$fetch" 2>"$work/err")" = "$got" ] && [ ! -e "$tree/package/mark" ] \
  || fail "a tree stamped with another hash was used as it was: $(cat "$work/err")"

printf x | dd of="$copy" bs=1 seek=4096 conv=notrunc 2>/dev/null
offline "$fetch" >/dev/null 2>"$work/err" && fail "an altered tarball was taken"
said "$work/err" "$copy has SHA-256 $(sha256sum <"$copy" | cut -d' ' -f1), not the" \
  || fail "no word of the altered tarball: $(cat "$work/err")"
[ -e "$copy" ] || fail "the altered tarball was deleted"

rm "$copy"
offline "$fetch" >/dev/null 2>"$work/err" && fail "a cache without the tarball gave a zig offline"
said "$work/err" "is not in the cache $work/cache/zig" || fail "no word of the empty cache: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "zig cache: all cases as expected"
exit $((failures > 0))
