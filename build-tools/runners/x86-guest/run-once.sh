#!/usr/bin/env bash
# Runs one command in the x86 test guest: an emulated x86-64 Debian 12 with
# 32-bit Wine, booted for this command on a throw-away overlay of a cached
# image (built on first use: image.sh). Prints the command's output and
# returns its exit status; a Windows program (*.exe) runs under Wine.
#   run-once.sh [--share DIR]... [NAME=VALUE]... COMMAND [ARG...]
# The repository and the current folder are shared, each at its own path, as
# is every --share DIR; that is how files go in and results come out.
# NAME=VALUE words set the command's environment in the guest.
set -uo pipefail
source "$(dirname "$0")/common.sh"

shares=("$(cd "$guest_dir/../.." && pwd)")
while [ $# -gt 0 ]; do
  case "$1" in
    --share) shares+=("$(cd "$2" && pwd)") || exit 1; shift 2 ;;
    *=*)
      export "${1?}"
      LULLWATCH_GUEST_ENV=${LULLWATCH_GUEST_ENV:-}:${1%%=*}
      shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || guest_die "usage: run-once.sh [--share DIR]... [NAME=VALUE]... COMMAND [ARG...]"
case "$PWD/" in
  "${shares[0]}"/*) ;;
  *) shares+=("$PWD") ;;
esac
export LULLWATCH_GUEST_ENV

LULLWATCH_GUEST_CTL=$(mktemp -d /tmp/lullwatch-x86-guest.XXXXXX)
export LULLWATCH_GUEST_CTL
trap '"$guest_dir/serve.sh" stop "$LULLWATCH_GUEST_CTL" >/dev/null 2>&1; rm -rf "$LULLWATCH_GUEST_CTL"' EXIT
"$guest_dir/serve.sh" start "$LULLWATCH_GUEST_CTL" "${shares[@]}" >/dev/null || exit 1
"$guest_dir/exec.sh" "$@"
status=$?
# A guest that does not power off is reported; the command's status stands.
"$guest_dir/serve.sh" stop "$LULLWATCH_GUEST_CTL"
exit $status
