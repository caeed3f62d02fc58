#!/usr/bin/env bash
# The pinned Zig in the machine's shared cache (fetch-zig.sh beside this), on
# a copy of that cache with the network taken away: reused as it is, its
# unpacked tree too; an unpacking cut short leaves nothing that is taken; a
# file of the unpacked tree changed, missing or added is refused, naming it,
# in a German locale too; a tarball that is not the pinned one is refused,
# with both hashes, and kept; another pin of a file of the same name shares
# the cache without meeting it; a cache without it gets a message naming the
# cache. And the fetch itself, through a fake of curl: a server whose
# certificate does not check out is never asked again without the check, a
# fetched file that is not the pinned one never gets its name in the cache,
# and a fetch stopped half way leaves nothing behind.
#   zig_cache_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fetch=$here/fetch-zig.sh
source "$here/../internal/cache-test.sh"
tarball=$("$fetch" --tarball) || exit 1

pinned=$work/cache/zig/$(basename "$(dirname "$tarball")")
mkdir -p "$pinned"
copy=$pinned/$(basename "$tarball")
cp "$tarball" "$copy"
version=$(sed -n 's/^version=//p' "$here/zig.pin")

# An unpacking cut short: its private folder is all there is.
mkdir -p "$work/cache/zig/.fetch.cut/tree/package"
got=$(offline "$fetch" 2>"$work/err")
[ "$(offline "$got" version 2>&1)" = "$version" ] || fail "the cached tarball gave no zig $version: $got $(cat "$work/err")"
[ ! -e "$work/cache/zig/.fetch.cut" ] || fail "an unpacking cut short was left in the cache"
tree=$(dirname "$(dirname "$got")")
# A mode of its own on the zig binary marks this unpacking (the check
# allows other modes: a user's umask).
chmod 711 "$tree/package/zig"
[ "$(offline "$fetch" 2>"$work/err")" = "$got" ] && [ "$(stat -c %a "$tree/package/zig")" = 711 ] \
  || fail "the unpacked tree was not reused: $(cat "$work/err")"

# What the DLLs compile and link from, changed after unpacking, checked in
# a language whose tar says everything in German.
lib=$tree/package/lib
header=$lib/libc/include/any-windows-any/windows.h crt=$lib/libc/mingw/crt/crtdll.c
cp -p "$header" "$work/header"
for change in "edit:$header:changed" "remove:$header:missing" "add:$lib/libc/include/any-windows-any/stdint.h.orig:added" \
    "shadow:$lib/include/stdlib.h:added" "crt:$crt:changed"; do
  IFS=: read -r how file says <<<"$change"
  cp -p "$file" "$work/before" 2>/dev/null
  case $how in
    edit | crt) echo "/* edited */" >>"$file" ;;
    remove) rm "$file" ;;
    *) echo "#error shadowing" >"$file" ;;
  esac
  name=${file#"$tree"/}
  LC_ALL=C.UTF-8 LANGUAGE=de offline "$fetch" >/dev/null 2>"$work/err" && fail "$how: the unpacked tree was taken with $name $says"
  said "$work/err" "$name $says" || fail "$how: no word of $name $says: $(cat "$work/err")"
  rm -f "$file"
  [ ! -e "$work/before" ] || mv "$work/before" "$file"
done
[ "$(offline "$fetch" 2>"$work/err")" = "$got" ] || fail "put back, the tree was refused: $(cat "$work/err")"

# Another pin of a file of the same name (another checkout's): it is not
# there to fetch, and it neither meets nor costs this one.
other=$work/other
mkdir -p "$other/build-tools"
cp -r "$here/../internal" "$here/../toolchains" "$other/build-tools/"
sed -i 's/^sha256=.*/sha256=00000000000000000000000000000000000000000000000000000000000000ff/' "$other/build-tools/toolchains/zig.pin"
offline "$other/build-tools/toolchains/fetch-zig.sh" >/dev/null 2>"$work/err" && fail "another pin took this pin's Zig"
said "$work/err" "is not in the cache" || fail "another pin met this pin's Zig: $(cat "$work/err")"
[ "$(offline "$fetch" 2>"$work/err")" = "$got" ] || fail "after another pin, this one was refused: $(cat "$work/err")"

printf x | dd of="$copy" bs=1 seek=4096 conv=notrunc 2>/dev/null
offline "$fetch" >/dev/null 2>"$work/err" && fail "an altered tarball was taken"
said "$work/err" "$copy has SHA-256 $(sha256sum <"$copy" | cut -d' ' -f1), not the" \
  || fail "no word of the altered tarball: $(cat "$work/err")"
[ -e "$copy" ] || fail "the altered tarball was deleted"

rm "$copy"
offline "$fetch" >/dev/null 2>"$work/err" && fail "a cache without the tarball gave a zig offline"
said "$work/err" "is not in the cache $pinned" || fail "no word of the empty cache: $(cat "$work/err")"

# The fetch, through a fake curl on PATH: the server's certificate does not
# check out unless curl is told not to check it, and then it hands out a
# file that is not the pinned one; or the download stalls half way.
mkdir -p "$work/bin"
cat >"$work/bin/curl" <<'FAKE'
#!/bin/sh
echo "$*" >>"$FAKE_LOG"
for arg in "$@"; do
  case $arg in
    -k | --insecure) unchecked=1 ;;
  esac
  last=$arg
done
if [ -z "${unchecked:-}" ] && [ "$FAKE_MODE" = bad-certificate ]; then
  echo "curl: (60) SSL certificate problem: self-signed certificate in certificate chain" >&2
  exit 60
fi
echo "not the pinned Zig" | gzip >"$(basename "$last")"
[ "$FAKE_MODE" != stall ] || exec sleep 600
FAKE
chmod +x "$work/bin/curl"
fake_fetch() {
  rm -rf "$work/cache/zig"
  : >"$work/fake.log"
  PATH=$work/bin:$PATH FAKE_MODE=$1 FAKE_LOG=$work/fake.log offline "$fetch" >/dev/null 2>"$work/err"
}
for mode in bad-certificate wrong-file; do
  fake_fetch $mode && fail "$mode: the fetch reported success"
  [ -s "$work/fake.log" ] || fail "$mode: the fetch ran no curl: $(cat "$work/err")"
  grep -qE -- '(^| )(-k|--insecure)( |$)' "$work/fake.log" \
    && fail "$mode: the fetch was tried again without checking the certificate: $(cat "$work/fake.log")"
  [ "$(wc -l <"$work/fake.log")" -le 3 ] || fail "$mode: the fetch was tried $(wc -l <"$work/fake.log") times"
  left=$(cd "$work/cache/zig" && find . -mindepth 1 ! -name .lock ! -type d)
  [ -z "$left" ] || fail "$mode: what the fetch brought was left in the cache: $left"
done
said "$work/err" "has SHA-256 $(echo "not the pinned Zig" | gzip | sha256sum | cut -d' ' -f1), not the" \
  || fail "wrong-file: no word of the fetched file's hash: $(cat "$work/err")"

# Stopped half way, as a time-out stops it (its process group); and killed
# outright, its leftovers go at the next fetch.
for signal in TERM KILL; do
  setsid bash -c "$(declare -f fake_fetch offline); work='$work' fetch='$fetch'; fake_fetch stall" &
  for _ in $(seq 100); do [ -s "$work/fake.log" ] && break; sleep 0.1; done
  sleep 0.5
  kill -$signal -- -$! 2>/dev/null
  wait $! 2>/dev/null
  [ $signal = TERM ] || offline "$fetch" >/dev/null 2>&1
  left=$(cd "$work/cache/zig" && find . -mindepth 1 ! -name .lock ! -type d)
  [ -z "$left" ] || fail "a fetch stopped by SIG$signal left in the cache: $left"
done

[ "$failures" -eq 0 ] && echo "zig cache: all cases as expected"
exit $((failures > 0))
