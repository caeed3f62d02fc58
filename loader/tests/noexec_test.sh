#!/bin/sh
# noexec_test.sh FOLDER COMMAND [ARG...]: runs the command in a mount
# namespace of its own, where FOLDER is a tmpfs mounted noexec (nothing of it
# is seen outside, and it goes with the command). Without the rights to make
# one (not root, or no unshare), exits 77: CTest counts the test as skipped.
folder=$1
shift
mkdir -p "$folder" || exit 1
unshare --mount --propagation private true 2>/dev/null || { echo "no mount namespace here: skipped"; exit 77; }
exec unshare --mount --propagation private sh -c 'mount -t tmpfs -o noexec,mode=0755 lullwatch-noexec "$0" && exec "$@"' \
  "$folder" "$@"
