#!/usr/bin/env bash
# Nothing on this machine registers qemu-user with the kernel's binfmt_misc,
# which would run every foreign binary on the machine through qemu, at every
# boot: the kernel holds no qemu registration, and no installed package (of
# bootstrap.sh's or any other, such as a qemu-user-static an older bootstrap
# left) carries a qemu handler (/usr/lib/binfmt.d/, /usr/share/binfmts/). The
# arm64 Wine runs under a qemu-user unpacked into its own folder
# (runners/arm64-wine/root.sh).
#   binfmt_test.sh
set -uo pipefail
shopt -s nullglob
registered=(/proc/sys/fs/binfmt_misc/qemu-*)
handlers=(/usr/lib/binfmt.d/qemu-* /usr/share/binfmts/qemu-*)
if [ ${#registered[@]} -gt 0 ] || [ ${#handlers[@]} -gt 0 ]; then
  echo "FAIL: qemu-user is registered for foreign binaries:"
  [ ${#registered[@]} -eq 0 ] || printf '  the kernel: %s\n' "${registered[@]}"
  for handler in "${handlers[@]}"; do
    owner=$(dpkg-query -S "$handler" 2>/dev/null | cut -d: -f1)
    echo "  $handler (${owner:-of no package})"
  done
  exit 1
fi
echo "binfmt: the kernel holds no qemu registration, and no installed package carries one"
