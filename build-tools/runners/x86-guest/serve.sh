#!/usr/bin/env bash
# Boots an x86 guest that runs commands for exec.sh until it is stopped: one
# boot and one Wine start for a whole batch of programs.
#   serve.sh start CTL [SHARE_DIR...]   boots it (building the image if needed)
#                                       and returns once it takes commands
#   serve.sh stop CTL                   stops it and waits until it is off
# CTL is a control folder of the host's (emptied on start); each SHARE_DIR
# appears at the same path in the guest. The guest runs on a throw-away
# overlay of the image: nothing it writes outside the shares is kept.
#
# The protocol between host and guest, all of it files in CTL, which the
# guest mounts at /run/ctl:
#   shares          "TAG DIR" lines: the 9p shares to mount at DIR (host, here)
#   job.sh          what the guest's init runs (in-guest/init.sh); here
#                   in-guest/command-loop.sh, the serving loop, after a line that
#                   sets its idle limit (host, here)
#   job.log, job.status   its output and exit status (guest's init)
#   console.log, qemu.log, qemu.pid   the guest's console, qemu's own output
#                   and process (host, common.sh)
#   cpus, ready     the guest's CPU count, then ready: Wine is warm and
#                   requests are taken (guest)
#   queue/ID.sh     a request, a shell script, moved in whole (host, exec.sh)
#   work/ID.sh      the request while it runs (guest: moved from queue/)
#   done/ID.out, done/ID.status   its output, then its exit status, written
#                   last and whole (guest); exec.sh reads and removes both
#   stop            asks the guest to finish what runs and power off (host)
set -uo pipefail
source "$(dirname "$0")/common.sh"

action=${1:-}
ctl=${2:-}
[ -n "$ctl" ] || guest_die "usage: serve.sh start|stop CTL [SHARE_DIR...]"
shift 2

case "$action" in
  start)
    if guest_alive "$ctl"; then "$0" stop "$ctl"; fi
    image=$("$guest_dir/image.sh") || exit 1
    rm -rf "$ctl"
    mkdir -p "$ctl"
    ctl=$(cd "$ctl" && pwd)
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
      guest_start "$image" "$ctl" 1 "$@"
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
    ;;
  stop)
    [ -e "$ctl/qemu.pid" ] || exit 0
    touch "$ctl/stop"
    for ((i = 0; i < 120; i++)); do
      guest_alive "$ctl" || break
      sleep 0.5
    done
    if guest_alive "$ctl"; then
      kill "$(cat "$ctl/qemu.pid")"
      guest_report "$ctl" "the guest did not stop by itself; it was ended"
      exit 1
    fi
    rm -f "$ctl/qemu.pid"
    status=$(cat "$ctl/job.status" 2>/dev/null)
    if [ "$status" != 0 ]; then
      cat "$ctl/job.log" 2>/dev/null >&2
      guest_report "$ctl" "the guest's job ended with status ${status:-unknown}"
      exit 1
    fi
    ;;
  *) guest_die "usage: serve.sh start|stop CTL [SHARE_DIR...]" ;;
esac
