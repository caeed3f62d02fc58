#!/usr/bin/env bash
# Prints the folder of the arm64 Wine root, and first builds it when this
# machine has none for this recipe: Debian 12's arm64 Wine with the libraries
# it needs, from Debian's packages only (the machine's own apt sources), which
# windows-arm64 programs run under through qemu-user (../windows-arm64.sh).
# mmdebstrap resolves the packages and unpacks them, installing nothing (its
# extract variant): nothing of the root is ever booted or entered with
# chroot, the only programs run from it are Wine's loader and server, so no
# maintainer script has to run (and no emulated second stage, no
# binfmt_misc). Those two binaries are made to run on host
# paths: their ELF interpreter is the root's own dynamic linker, by its
# absolute path, and they find the root's libraries by a run path relative to
# themselves; the root's /usr/lib/wine/wine64 and wineserver become
# qemu-wine.sh, which starts them under qemu-aarch64-static, unpacked into
# the root from Debian's qemu-user-static for this machine's architecture:
# installing that package would
# register qemu with the kernel for every foreign binary on the machine
# (binfmt_misc, again at every boot), which nothing here needs. Wine then sees
# this machine's file system as it is (its Z: drive is the real /), as the
# x64 Wine does. (With QEMU_LD_PREFIX, qemu would show Wine the root as /:
# Wine then finds no drive for a program's own path, and GetModuleFileName
# gives a path that does not start the program again.)
# The folder's name is a digest of the scripts that build it: a changed
# recipe builds anew, an unchanged one is reused; its packages.txt lists what
# was unpacked, with the versions. Builds in a folder beside it
# and renames that when done; one build at a time. Needs root (the packages'
# owners).
#   root.sh            prints the folder (its root/ holds the file system)
#   root.sh --cached   prints it only if it is built (else status 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../internal/debian-build.sh"
cache=$("$here/../../internal/cache-dir.sh")/arm64-wine

die() {
  echo "arm64 Wine: $*" >&2
  exit 1
}

key=$(cat "$here/root.sh" "$here/qemu-wine.sh" "$here/../../internal/debian-build.sh" \
  | sha256sum | cut -c1-16)
mkdir -p "$cache" 2>/dev/null || true
if [ -d "$cache" ] && cached_ready "$cache/$key"; then
  cd "$cache/$key" && pwd
  exit 0
fi
[ "${1:-}" != --cached ] || exit 1

[ "$(id -u)" -eq 0 ] || die "building the root needs root (build-tools/runners/arm64-wine/root.sh)"
mkdir -p "$cache"
cache=$(cd "$cache" && pwd) # the interpreter path below is absolute
exec 9>"$cache/.lock"
flock 9
if [ -e "$cache/$key/ready" ]; then # built by another run meanwhile
  echo "$cache/$key"
  exit 0
fi

final=$cache/$key
work=$cache/$key.building
root=$work/root
build_name="arm64 Wine" build_log=$work/build.log
rm -rf --one-file-system "$work"
mkdir -p "$work"

# Debian's archives (the main one, its updates and security suites), checked
# against Debian's keys; mmdebstrap's apt runs on a state of its own in the
# root, untouched by the machine's apt settings and hooks, and resolves
# wine64's dependencies as for an empty arm64 system.
sources=$(debian_sources) || exit 1
mapfile -t sources <<<"$sources"
host=$(dpkg --print-architecture)

step "building the arm64 Wine root in $final (once per machine; under a minute)"
# The packages' names and versions are read before mmdebstrap's cleanup
# removes them.
# shellcheck disable=SC2016 # the hooks' own $1
run mmdebstrap --variant=extract --architectures="arm64,$host" --include="wine64,qemu-user-static:$host" \
  --extract-hook='for deb in "$1"/var/cache/apt/archives/*.deb; do
    dpkg-deb --show --showformat="\${Package}:\${Architecture} \${Version}\n" "$deb"; done | sort >"$1/../packages.txt"' \
  bookworm "$root" "${sources[@]}"
[ -x "$root/usr/bin/qemu-aarch64-static" ] || die "Debian's qemu-user-static has no /usr/bin/qemu-aarch64-static"

wine=$root/usr/lib/wine
for binary in wine64 wineserver64; do
  [ -x "$wine/$binary" ] || die "Debian's wine64 package has no /usr/lib/wine/$binary"
done
mv "$wine/wine64" "$wine/wine64.aarch64"
for binary in wine64.aarch64 wineserver64; do
  run patchelf --set-interpreter "$final/root/lib/ld-linux-aarch64.so.1" \
    --force-rpath --set-rpath '$ORIGIN/../../../lib/aarch64-linux-gnu:$ORIGIN/../aarch64-linux-gnu' "$wine/$binary"
done
install -m 755 "$here/qemu-wine.sh" "$wine/wine64"
ln -sf wine64 "$wine/wineserver"

cache_install "$work" "$final" # in place of a build that failed its check below
build_log=$final/build.log
version=$("$final/root/usr/lib/wine/wine64" --version 2>&1) || die "the root's Wine does not start: $version"
touch "$final/ready"
step "root ready: $version"
# Roots of other recipes that no run has used for a week go.
prune_unused "$cache"
echo "$final"
