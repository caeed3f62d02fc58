#!/usr/bin/env bash
# Prints the folder that holds the x86 guest's disk image, kernel and initrd,
# and first builds it when this machine has none for this recipe. The build
# uses Debian's packages only, from the machine's own apt sources: a Debian 12
# amd64 system (whose kernel runs 32-bit code) with 32-bit Wine, made in a
# folder and turned into an ext4 image without a loop mount; one boot then
# creates the Wine prefix inside the image, so later runs start warm.
# The cache folder's name is a digest of the scripts that build the image:
# a changed recipe builds anew, an unchanged one is reused. Needs root.
#   image.sh            prints the folder, building the image if needed
#   image.sh --cached   prints it only if the image is there (else status 1)
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$guest_dir/../../internal/debian-build.sh"

key=$(cat "$guest_dir/image.sh" "$guest_dir/in-guest/init.sh" "$guest_dir/../../internal/debian-build.sh" \
  | sha256sum | cut -c1-16)
image=$guest_cache/$key
mkdir -p "$guest_cache" 2>/dev/null || true
if [ -d "$guest_cache" ] && cached_ready "$image"; then
  echo "$image"
  exit 0
fi
[ "${1:-}" != --cached ] || exit 1

[ "$(id -u)" -eq 0 ] || guest_die "building the image needs root (mmdebstrap)"
mkdir -p "$guest_cache"
exec 9>"$guest_cache/.lock"
flock 9
if [ -e "$image/ready" ]; then # built by another run meanwhile
  echo "$image"
  exit 0
fi

work=$guest_cache/$key.building
root=$work/root
build_name="x86 guest" build_log=$work/build.log
cleanup() {
  [ -n "${guest_pid:-}" ] && kill "$guest_pid" 2>/dev/null
  true
}
trap cleanup EXIT
rm -rf --one-file-system "$work"
mkdir -p "$work"

# Debian's archives: the main one, its updates and security suites.
sources=$(debian_sources) || exit 1
mapfile -t sources <<<"$sources"

step "building the image in $image (once per machine; a few minutes)"
# mmdebstrap installs the packages with their maintainer scripts, no service
# starting, and leaves no apt lists or packages behind. The initrd carries
# just the drivers that reach the root file system on qemu's virtio disk, set
# before the kernel's package makes it: it does not depend on the hardware of
# the machine that builds it, and it is made in seconds. packages.txt beside
# the image lists what was installed, with the versions.
# shellcheck disable=SC2016 # the hooks' own $1
run mmdebstrap --variant=minbase --architectures=amd64,i386 \
  --include=linux-image-amd64,initramfs-tools,kmod,procps,wine,wine32:i386,libasound2:i386 \
  --setup-hook='mkdir -p "$1/etc/initramfs-tools/conf.d" "$1/usr/share/initramfs-tools/modules.d"
    echo MODULES=list >"$1/etc/initramfs-tools/conf.d/lullwatch"
    printf "%s\n" virtio_pci virtio_blk ext4 >"$1/usr/share/initramfs-tools/modules.d/lullwatch"' \
  --customize-hook='dpkg-query --admindir="$1/var/lib/dpkg" -W \
    --showformat="\${Package}:\${Architecture} \${Version}\n" | sort >"$1/../packages.txt"' \
  bookworm "$root" "${sources[@]}"

install -m 755 "$guest_dir/in-guest/init.sh" "$root/sbin/lullwatch-init"
cp "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -n 1)" "$work/vmlinuz"
cp "$(ls "$root"/boot/initrd.img-* | sort -V | tail -n 1)" "$work/initrd.img"

step "making the ext4 image"
run mkfs.ext4 -q -F -L lullwatch-x86 -d "$root" "$work/image.raw" 4G
rm -rf --one-file-system "$root"

step "first boot: creating the 32-bit Wine prefix"
ctl=$work/ctl
mkdir -p "$ctl"
cat >"$ctl/job.sh" <<'JOB'
export WINEPREFIX=/root/.wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i && wineserver -w && test -f /root/.wine/system.reg
JOB
guest_start "$work" "$ctl" 0
timeout=${LULLWATCH_GUEST_BUILD_TIMEOUT:-900}
for ((waited = 0; waited < timeout; waited++)); do
  guest_alive "$ctl" || break
  sleep 1
done
if guest_alive "$ctl"; then
  guest_report "$ctl" "the first boot did not end within ${timeout}s"
  exit 1
fi
wait "$guest_pid" || true
guest_pid=
if [ "$(cat "$ctl/job.status" 2>/dev/null)" != 0 ]; then
  cat "$ctl/job.log" >&2 2>/dev/null || true
  guest_report "$ctl" "the first boot did not create the Wine prefix"
  exit 1
fi
rm -rf "$ctl"

step "image ready"
cache_install "$work" "$image"
touch "$image/ready"
# Images of other recipes that no run has used for a week go.
prune_unused "$guest_cache"
echo "$image"
