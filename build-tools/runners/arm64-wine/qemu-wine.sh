#!/bin/sh
# Installed by root.sh into the arm64 root's /usr/lib/wine as wine64 (the
# loader; Debian's aarch64 binary beside it is wine64.aarch64) and as
# wineserver (beside Debian's aarch64 wineserver64): runs that binary under
# qemu-user on this host. Wine starts every further process by executing the
# loader by the name it was started under, in the folder of the running
# binary, and its server as wineserver there: so each process Wine starts
# comes back through this script, and no binfmt_misc registration of the
# kernel is needed.
here=$(dirname "$(readlink -f "$0")")
# root.sh unpacks qemu-user into the root: root/usr/lib/wine is here.
qemu=$here/../../bin/qemu-aarch64-static
case ${0##*/} in
  wineserver) exec "$qemu" "$here/wineserver64" "$@" ;;
  *) exec "$qemu" -0 "$0" "$here/wine64.aarch64" "$@" ;;
esac
