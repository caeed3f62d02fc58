# What the x86 guest's host-side scripts share: where the image is cached,
# and how the guest is started. Sourced; POSIX paths only. The scripts that
# run inside the guest are in in-guest/.
# shellcheck shell=bash

guest_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
guest_cache=${LULLWATCH_GUEST_CACHE:-$("$guest_dir/../../internal/cache-dir.sh")/x86-guest}

guest_die() {
  echo "x86 guest: $*" >&2
  exit 1
}

# guest_report CTL MESSAGE: says what went wrong, then shows the guest's last
# console lines.
guest_report() {
  echo "x86 guest: $2; its last console lines:" >&2
  tail -n 25 "$1/console.log" 2>/dev/null | sed 's/^/  | /' >&2
}

# guest_start IMAGE_DIR CTL SNAPSHOT [SHARE_DIR...]: boots the guest in the
# background, in a session of its own with no terminal, so that it outlives
# the caller only as the caller decides (CTest's setup test returns while it
# runs). The control share CTL holds job.sh, the console log and the qemu log;
# each SHARE_DIR is shared too and mounted at the same path in the guest.
# SNAPSHOT=1 keeps the image as it was (qemu's -snapshot overlay). TCG runs
# one host thread per virtual CPU: the guest gets one for each job
# LULLWATCH_JOBS allows (internal/jobs.sh), as CTest runs that many programs
# in it at once. Sets guest_pid and writes it to CTL/qemu.pid.
guest_start() {
  local image=$1 ctl=$2 snapshot=$3 cpus
  shift 3
  cpus=$("$guest_dir/../../internal/jobs.sh") || exit 1
  local args=(
    -accel tcg,thread=multi,tb-size=512
    # qemu 7.2 emulates SMAP so that every 32-bit process of the guest faults.
    -cpu max,-smap -smp "$cpus" -m "${LULLWATCH_GUEST_MEMORY:-3G}"
    -machine q35 -display none -monitor none -no-reboot -nic none
    -serial "file:$ctl/console.log"
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img"
    -append "root=/dev/vda rw console=ttyS0 quiet panic=-1 init=/sbin/lullwatch-init"
    -drive "file=$image/image.raw,format=raw,if=virtio,cache=unsafe"
    -virtfs "local,path=$ctl,mount_tag=ctl,security_model=none"
  )
  [ "$snapshot" = 1 ] && args+=(-snapshot)
  local i=0 dir
  : >"$ctl/shares"
  for dir in "$@"; do
    args+=(-virtfs "local,path=$dir,mount_tag=share$i,security_model=none")
    echo "share$i $dir" >>"$ctl/shares"
    i=$((i + 1))
  done
  # A guest nobody stops (its caller was killed) ends after its lifetime.
  setsid timeout -k 10 "${LULLWATCH_GUEST_LIFETIME:-7200}" \
    qemu-system-x86_64 "${args[@]}" </dev/null >"$ctl/qemu.log" 2>&1 &
  guest_pid=$!
  echo "$guest_pid" >"$ctl/qemu.pid"
}

# guest_alive CTL: whether the guest started in CTL still runs.
guest_alive() {
  local pid
  pid=$(cat "$1/qemu.pid" 2>/dev/null) || return 1
  kill -0 "$pid" 2>/dev/null
}
