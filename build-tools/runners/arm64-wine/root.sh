#!/usr/bin/env bash
# Prints the folder of the arm64 Wine root, and first builds it when this
# machine has none for this recipe: Debian 12's arm64 Wine with the libraries
# it needs, from Debian's packages only (the machine's own apt sources), which
# windows-arm64 programs run under through qemu-user (../windows-arm64.sh).
# The packages are unpacked, not installed: nothing of the root is ever booted
# or entered with chroot, the only programs run from it are Wine's loader and
# server, so no maintainer script has to run (and no emulated debootstrap
# second stage, no binfmt_misc). Those two binaries are made to run on host
# paths: their ELF interpreter is the root's own dynamic linker, by its
# absolute path, and they find the root's libraries by a run path relative to
# themselves; the root's /usr/lib/wine/wine64 and wineserver become
# qemu-wine.sh, which starts them under qemu-aarch64-static, unpacked beside
# the root from Debian's qemu-user-static: installing that package would
# register qemu with the kernel for every foreign binary on the machine
# (binfmt_misc, again at every boot), which nothing here needs. Wine then sees
# this machine's file system as it is (its Z: drive is the real /), as the
# x64 Wine does. (With QEMU_LD_PREFIX, qemu would show Wine the root as /:
# Wine then finds no drive for a program's own path, and GetModuleFileName
# gives a path that does not start the program again.)
# The folder's name is a digest of the scripts that build it: a changed
# recipe builds anew, an unchanged one is reused. Builds in a folder beside it
# and renames that when done; one build at a time. Needs root (the packages'
# owners).
#   root.sh            prints the folder (its root/ holds the file system)
#   root.sh --cached   prints it only if it is built (else status 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../internal/debian-build.sh"
source "$here/../../internal/private-apt.sh"
cache=$("$here/../../internal/cache-dir.sh")/arm64-wine

die() {
  echo "arm64 Wine: $*" >&2
  exit 1
}

key=$(cat "$here/root.sh" "$here/qemu-wine.sh" "$here/../../internal/debian-build.sh" "$here/../../internal/private-apt.sh" \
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
apt_dir=$work/apt
build_name="arm64 Wine" build_log=$work/build.log
rm -rf --one-file-system "$work"
mkdir -p "$root"
private_apt "$apt_dir"

# Debian's archives (the main one, its updates and security suites), for
# arm64, checked against Debian's keys. apt runs on a state of its own
# (private-apt.sh): it resolves wine64's dependencies as for an empty arm64
# system, and touches nothing of the machine's own nor runs its hooks.
mapfile -t archives < <(debian_archives)
printf '%s\n' "${archives[@]}" | grep -q ' bookworm$' || die "no Debian bookworm archive in this machine's apt sources"
printf '%s\n' "${archives[@]}" | awk '{
  printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nArchitectures: arm64 amd64\n", $1, $2
  printf "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n" }' >"$apt_dir/sources/debian.sources"
export APT_CONFIG=$apt_dir/apt.conf
apt_opts=(-q -o APT::Architecture=arm64 -o APT::Architectures::=arm64 -o APT::Architectures::=amd64)

step "building the arm64 Wine root in $final (once per machine; a minute or two)"
run apt-get "${apt_opts[@]}" update
run apt-get "${apt_opts[@]}" install -y --download-only --no-install-recommends wine64
# This machine's qemu-user, the one package of the host's architecture.
mkdir -p "$apt_dir/host"
(cd "$apt_dir/host" && run apt-get "${apt_opts[@]}" download "qemu-user-static:$(dpkg --print-architecture)")
run dpkg-deb --extract "$apt_dir"/host/qemu-user-static_*.deb "$work/qemu"
[ -x "$work/qemu/usr/bin/qemu-aarch64-static" ] || die "Debian's qemu-user-static has no /usr/bin/qemu-aarch64-static"
debs=("$apt_dir"/cache/archives/*.deb)
step "unpacking ${#debs[@]} packages"
for deb in "${debs[@]}"; do
  run dpkg-deb --extract "$deb" "$root"
done
rm -rf --one-file-system "$apt_dir"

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
