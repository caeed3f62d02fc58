#!/usr/bin/env bash
# The x86 guest runner: runs windows-x86 programs under 32-bit Wine in an
# emulated x86-64 Debian 12 guest (this machine runs no 32-bit code), one boot
# for a whole batch of programs. The toolchain's CMAKE_CROSSCOMPILING_EMULATOR.
#   windows-x86.sh --up     boots the guest of LULLWATCH_GUEST_CTL (building
#                           its image on first use: x86-guest/image.sh, as
#                           root) and returns once it takes programs
#   windows-x86.sh --down   stops it and waits until it is off
#   windows-x86.sh [NAME=VALUE]... PROGRAM [ARG...]
#                           runs PROGRAM in that guest, in the same folder,
#                           with NAME=VALUE in its environment, prints its
#                           output and returns its exit status; a Windows
#                           program (*.exe) runs under Wine. With no
#                           LULLWATCH_GUEST_CTL, a guest is booted for this
#                           one program and stopped after it.
# The guest sees the tree, the current folder and each folder of
# LULLWATCH_GUEST_SHARES (DIR:DIR...) at their own paths, and nothing else of
# this machine: that is how files go in and results come out. It runs on a
# throw-away overlay of the image. A program has LULLWATCH_GUEST_TIMEOUT
# seconds (default 900).
#
# The protocol between host and guest, all of it files in the control folder
# LULLWATCH_GUEST_CTL (emptied by --up), which the guest mounts at /run/ctl:
#   shares          "TAG DIR" lines: the 9p shares to mount at DIR (host, here)
#   job.sh          what the guest's init runs (x86-guest/in-guest/init.sh);
#                   here x86-guest/in-guest/command-loop.sh, the serving loop,
#                   after a line that sets its idle limit (host, here)
#   job.log, job.status   its output and exit status (guest's init)
#   console.log, qemu.log, qemu.pid   the guest's console, qemu's own output
#                   and process (host, x86-guest/common.sh)
#   cpus, ready     the guest's CPU count, then ready: Wine is warm and
#                   requests are taken (guest)
#   queue/ID.sh     a request, a shell script, moved in whole (host, here)
#   work/ID.sh      the request while it runs (guest: moved from queue/)
#   done/ID.out, done/ID.status   its output, then its exit status, written
#                   last and whole (guest); read and removed here
#   stop            asks the guest to finish what runs and power off (host)
set -uo pipefail
source "$(dirname "$0")/x86-guest/common.sh"

# up CTL: boots the guest whose control folder is CTL.
up() {
  local ctl=$1 image tries idle timeout try started problem tree dir shares=()
  if guest_alive "$ctl"; then down "$ctl"; fi
  image=$("$guest_dir/image.sh") || exit 1
  rm -rf "$ctl"
  mkdir -p "$ctl"
  ctl=$(cd "$ctl" && pwd)
  # Each folder once: one inside another already shared is seen through it.
  tree=$(cd "$guest_dir/../../.." && pwd)
  IFS=: read -ra dirs <<<"$tree:$PWD:${LULLWATCH_GUEST_SHARES:-}"
  for dir in "${dirs[@]}"; do
    [ -n "$dir" ] || continue
    dir=$(cd "$dir" && pwd) || exit 1
    for shared in "${shares[@]}"; do
      case "$dir/" in "$shared"/*) continue 2 ;; esac
    done
    shares+=("$dir")
  done
  # Now and then a TCG guest with many virtual CPUs hangs while it boots (a
  # kernel worker spinning for minutes, "soft lockup" on the console), where
  # a normal boot is ready in well under a minute: such a boot is ended and
  # the guest booted afresh, a few times at most.
  tries=${LULLWATCH_GUEST_BOOT_TRIES:-3}
  idle=${LULLWATCH_GUEST_IDLE:-900}
  [[ $idle =~ ^[1-9][0-9]*$ ]] || guest_die "LULLWATCH_GUEST_IDLE must be a number of seconds, not '$idle'"
  timeout=${LULLWATCH_GUEST_BOOT_TIMEOUT:-150}
  for ((try = 1; ; try++)); do
    rm -f "$ctl/ready" "$ctl/stop" "$ctl/job.status"
    # The guest's shell has none of the host's environment: the idle
    # limit goes in as the job's first line.
    echo "LULLWATCH_GUEST_IDLE=$idle" | cat - "$guest_dir/in-guest/command-loop.sh" >"$ctl/job.sh"
    started=$(date +%s)
    guest_start "$image" "$ctl" 1 "${shares[@]}"
    problem=
    while [ ! -e "$ctl/ready" ]; do
      if ! guest_alive "$ctl"; then
        problem="the guest stopped before it was ready"
        break
      fi
      if [ $(($(date +%s) - started)) -ge "$timeout" ]; then
        problem="the guest was not ready within ${timeout}s"
        break
      fi
      sleep 0.5
    done
    [ -z "$problem" ] && break
    if guest_alive "$ctl"; then
      kill "$(cat "$ctl/qemu.pid")" 2>/dev/null
      while guest_alive "$ctl"; do sleep 0.2; done
    fi
    rm -f "$ctl/qemu.pid"
    if [ "$try" -ge "$tries" ]; then
      cat "$ctl/job.log" "$ctl/qemu.log" 2>/dev/null >&2
      guest_report "$ctl" "$problem (boot $try of $tries)"
      exit 1
    fi
    guest_report "$ctl" "$problem (boot $try of $tries); booting again"
    mv "$ctl/console.log" "$ctl/console-boot$try.log" 2>/dev/null
  done
  echo "x86 guest: ready in $(($(date +%s) - started))s, $(cat "$ctl/cpus") CPUs, image $image"
}

# down CTL: stops the guest of CTL; fails when it had to be ended or its job
# failed.
down() {
  local ctl=$1 i status
  [ -e "$ctl/qemu.pid" ] || return 0
  touch "$ctl/stop"
  for ((i = 0; i < 120; i++)); do
    guest_alive "$ctl" || break
    sleep 0.5
  done
  if guest_alive "$ctl"; then
    kill "$(cat "$ctl/qemu.pid")"
    guest_report "$ctl" "the guest did not stop by itself; it was ended"
    return 1
  fi
  rm -f "$ctl/qemu.pid"
  status=$(cat "$ctl/job.status" 2>/dev/null)
  if [ "$status" != 0 ]; then
    cat "$ctl/job.log" 2>/dev/null >&2
    guest_report "$ctl" "the guest's job ended with status ${status:-unknown}"
    return 1
  fi
}

# run CTL [NAME=VALUE]... PROGRAM [ARG...]: queues the program as a request
# to the guest of CTL, waits for its end and returns its exit status.
run() {
  local ctl=$1 request id timeout started done_ status
  shift
  [ -e "$ctl/ready" ] && guest_alive "$ctl" || guest_die "no guest runs in $ctl (windows-x86.sh --up)"
  quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
  request=$(
    printf 'cd %s || exit 126\n' "$(quote "$PWD")"
    while [[ ${1:-} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
      printf 'export %s=%s\n' "${1%%=*}" "$(quote "${1#*=}")"
      shift
    done
    printf 'exec'
    shopt -s nocasematch
    [[ $1 == *.exe ]] && printf ' wine'
    for word in "$@"; do printf ' %s' "$(quote "$word")"; done
    echo
  )
  id=$(date +%s%N)-$$
  printf '%s\n' "$request" >"$ctl/$id.sh"
  mv "$ctl/$id.sh" "$ctl/queue/$id.sh"

  timeout=${LULLWATCH_GUEST_TIMEOUT:-900}
  started=$(date +%s)
  done_=$ctl/done/$id
  while [ ! -e "$done_.status" ]; do
    if ! guest_alive "$ctl"; then
      cat "$done_.out" 2>/dev/null
      guest_report "$ctl" "the guest stopped while it ran: $*"
      return 1
    fi
    if [ $(($(date +%s) - started)) -ge "$timeout" ]; then
      cat "$done_.out" 2>/dev/null
      guest_report "$ctl" "$* did not end within ${timeout}s"
      return 1
    fi
    sleep 0.2
  done
  cat "$done_.out"
  status=$(cat "$done_.status")
  rm -f "$done_.out" "$done_.status"
  return "$status"
}

case "${1:-}" in
  --up) up "${LULLWATCH_GUEST_CTL:?windows-x86.sh --up needs LULLWATCH_GUEST_CTL}" ;;
  --down) down "${LULLWATCH_GUEST_CTL:?windows-x86.sh --down needs LULLWATCH_GUEST_CTL}" ;;
  *)
    for word in "$@"; do
      [[ $word =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || break
    done
    [ $# -gt 0 ] && ! [[ ${word:-} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] ||
      guest_die "usage: windows-x86.sh --up | --down | [NAME=VALUE]... PROGRAM [ARG...]"
    if [ -n "${LULLWATCH_GUEST_CTL:-}" ]; then
      run "$LULLWATCH_GUEST_CTL" "$@"
      exit
    fi
    # No guest serves: one boots for this program alone. A guest that does
    # not power off is reported; the program's status stands.
    LULLWATCH_GUEST_CTL=$(mktemp -d /tmp/lullwatch-x86-guest.XXXXXX)
    trap 'down "$LULLWATCH_GUEST_CTL" >/dev/null 2>&1; rm -rf "$LULLWATCH_GUEST_CTL"' EXIT
    up "$LULLWATCH_GUEST_CTL" >/dev/null
    run "$LULLWATCH_GUEST_CTL" "$@"
    status=$?
    down "$LULLWATCH_GUEST_CTL"
    exit $status ;;
esac
