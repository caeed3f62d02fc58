#!/usr/bin/env bash
# Runs one command in the serving x86 guest of LULLWATCH_GUEST_CTL (see
# serve.sh), in the same folder, prints its output and returns its exit
# status. A Windows program (*.exe) runs under the guest's 32-bit Wine. The
# variables that LULLWATCH_GUEST_ENV names (NAME:NAME...) go along with it;
# it has LULLWATCH_GUEST_TIMEOUT seconds (default 900).
#   exec.sh COMMAND [ARG...]
# CTest uses it as the windows-x86 preset's emulator.
set -uo pipefail
source "$(dirname "$0")/common.sh"
ctl=${LULLWATCH_GUEST_CTL:?exec.sh needs LULLWATCH_GUEST_CTL (a guest started by serve.sh)}
[ $# -gt 0 ] || guest_die "usage: exec.sh COMMAND [ARG...]"
[ -e "$ctl/ready" ] && guest_alive "$ctl" || guest_die "no guest runs in $ctl (serve.sh start)"

quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
request=$(
  printf 'cd %s || exit 126\n' "$(quote "$PWD")"
  IFS=: read -ra names <<<"${LULLWATCH_GUEST_ENV:-}"
  for name in "${names[@]}"; do
    [ -n "$name" ] && [ -n "${!name+set}" ] && printf 'export %s=%s\n' "$name" "$(quote "${!name}")"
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
    exit 1
  fi
  if [ $(($(date +%s) - started)) -ge "$timeout" ]; then
    cat "$done_.out" 2>/dev/null
    guest_report "$ctl" "$* did not end within ${timeout}s"
    exit 1
  fi
  sleep 0.2
done
cat "$done_.out"
status=$(cat "$done_.status")
rm -f "$done_.out" "$done_.status"
exit "$status"
