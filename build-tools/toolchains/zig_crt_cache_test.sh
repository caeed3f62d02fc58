#!/usr/bin/env bash
# The C runtime that Zig built into its global cache, as a DLL's link takes
# it (zig-tool.sh), on a copy of a build tree's Zig caches: a DLL links from
# it as it is; an object or library of it edited, or removed, after a link
# first took it fails the next link, naming the file. Nothing that a link
# does not take is looked at: a file added there is never linked.
#   zig_crt_cache_test.sh SETTINGS   (a build tree's zig-aarch64/settings.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../internal/test-lib.sh"
# shellcheck source=/dev/null
source "$1"
tool=$here/zig-tool.sh

mkdir -p "$work/build"
cp -a "$zig_cache" "$work/cache"
cp "$builtins" "$work/build/builtins.lib"
sed -e "s|^zig_cache=.*|zig_cache='$work/cache'|" -e "s|^build_dir=.*|build_dir='$work/build'|" \
  -e "s|^builtins=.*|builtins='$work/build/builtins.lib'|" "$1" >"$work/settings.sh"
cd "$work/build" || exit 1
echo 'int __stdcall probe(void) { return 1; }' >probe.c
"$tool" "$work/settings.sh" cc -O2 -c probe.c -o probe.o || exit 1
link() { rm -rf crt; "$tool" "$work/settings.sh" cc -shared -O2 -o probe.dll probe.o >"$work/log" 2>&1; }
link || fail "a DLL did not link from the cache as it is: $(tail -n 5 "$work/log")"
manifest=$work/cache/global.sha256
[ -s "$manifest" ] || fail "the link noted nothing of what it took from Zig's cache"

for change in "edit:dllcrt2.obj:changed" "edit:mingwex.lib:changed" "remove:msvcrt.lib:"; do
  IFS=: read -r how file says <<<"$change"
  path=$(sed -n "s|^[0-9a-f]*  \(o/[0-9a-f]*/$file\)$|\1|p" "$manifest" | head -n 1)
  [ -n "$path" ] || { fail "$how: the link took no $file from Zig's cache"; continue; }
  cp -p "$work/cache/global/$path" "$work/before"
  case $how in
    edit) printf x | dd of="$work/cache/global/$path" bs=1 seek=200 conv=notrunc 2>/dev/null ;;
    remove) rm "$work/cache/global/$path" ;;
  esac
  link && fail "$how: a DLL linked with $file ${says:-removed} in Zig's cache"
  # A file removed stops Zig's own link first, which names it.
  said "$work/log" "$path${says:+ $says}" \
    || fail "$how: no word of $path $says: $(tail -n 5 "$work/log")"
  mv "$work/before" "$work/cache/global/$path"
done
link || fail "put back, the cache was refused: $(tail -n 5 "$work/log")"

[ "$failures" -eq 0 ] && echo "zig crt cache: a changed C runtime in Zig's cache refused, naming the file"
exit $((failures > 0))
