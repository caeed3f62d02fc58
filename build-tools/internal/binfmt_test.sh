#!/usr/bin/env bash
# Nothing that bootstrap.sh installs registers qemu-user with the kernel's
# binfmt_misc, which would run every foreign binary on the machine through
# qemu, at every boot: neither a package it names nor one those depend on
# carries a qemu handler (/usr/lib/binfmt.d/, /usr/share/binfmts/). The arm64
# Wine runs under a qemu-user unpacked into its own folder (runners/arm64-wine/root.sh).
#   binfmt_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t listed < <("$here/../bootstrap.sh" --list)
[ ${#listed[@]} -gt 0 ] || { echo "FAIL: bootstrap.sh --list names no package"; exit 1; }
mapfile -t packages < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | grep -v '^ ' | sed 's/^<\(.*\)>$/\1/' | sort -u)
handlers=$(for p in "${packages[@]}"; do dpkg-query -L "$p" 2>/dev/null | sed "s|^|$p: |"; done \
  | grep -E ': /usr/(lib/binfmt\.d|share/binfmts)/qemu-' | sort -u)
if [ -n "$handlers" ]; then
  echo "FAIL: what bootstrap.sh installs registers qemu-user for foreign binaries:"
  echo "$handlers" | head -n 10
  exit 1
fi
echo "binfmt: none of the ${#packages[@]} packages that bootstrap.sh installs (with what they depend on) registers qemu-user"
