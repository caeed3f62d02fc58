#!/usr/bin/env bash
# The fetchers that run apt on a state of their own (private-apt.sh: spandsp's
# tarball, libc++'s headers; mmdebstrap: the arm64 Wine root, the x86
# guest's image), each on an empty cache
# with the network taken away and the machine's apt configuration holding
# hooks for an update and for dpkg: apt tries to update its own lists and
# fails, and no hook of the machine's runs.
#   private_apt_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/cache-test.sh"
private_mounts_or_skip "replacing the machine's apt configuration"

mkdir -p "$work/apt.conf.d"
for hook in APT::Update::Pre-Invoke APT::Update::Post-Invoke APT::Update::Post-Invoke-Success DPkg::Pre-Invoke DPkg::Post-Invoke; do
  echo "$hook { \"echo $hook >>$work/hooks\"; };" >>"$work/apt.conf.d/99hooks"
done
for fetcher in jni/gsmbridge/spandsp/fetch-spandsp.sh jni/framelayer/mac-cross/fetch-libcxx.sh \
    build-tools/runners/arm64-wine/root.sh build-tools/runners/x86-guest/image.sh; do
  rm -rf "$work/cache" "$work/hooks"
  mkdir -p "$work/cache"
  # The machine's configuration folder, replaced for this run alone.
  LULLWATCH_CACHE_DIR=$work/cache unshare -n -m bash -c 'mount --bind "$1" /etc/apt/apt.conf.d && exec "$2"' \
    sh "$work/apt.conf.d" "$root/$fetcher" >"$work/out" 2>&1 && fail "$fetcher: fetched without network"
  grep -qiE "could not resolve|temporary failure|failed to fetch|unable to|network" "$work/out" \
    || fail "$fetcher: apt did not try to fetch: $(tail -n 5 "$work/out")"
  [ ! -e "$work/hooks" ] || fail "$fetcher: the machine's apt hooks ran: $(sort -u "$work/hooks" | tr '\n' ' ')"
done

[ "$failures" -eq 0 ] && echo "private apt: no hook of the machine's ran"
exit $((failures > 0))
