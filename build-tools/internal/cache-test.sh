# What the tests of the shared cache's fetchers share, sourced by each
# (a library's, jni/<library>/tests/*_cache_test.sh, and the toolchains'):
# besides what every test script has (test-lib.sh), the scratch folder's
# cache/ standing in for the machine's, and commands run there with the
# network taken away. Without a way to take the network away the test is
# skipped (77).
# shellcheck shell=bash
unshare -n true 2>/dev/null || { echo "unshare -n is not available here: the network cannot be taken away"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/test-lib.sh"

# offline COMMAND...: COMMAND with $work/cache as the cache and no network;
# curl and apt fail at once without a network.
offline() {
  LULLWATCH_CACHE_DIR=$work/cache unshare -n "$@"
}

# private_mounts_or_skip WHAT: a test whose part WHAT bind-mounts over the
# machine's own folders needs a mount namespace whose mounts stay private. A
# chroot whose root is no mount point (a container built by debootstrap, say)
# cannot make one: unshare fails to make "/" private. Then that part is
# skipped (77), unless something before it failed.
private_mounts_or_skip() {
  unshare -n -m true 2>/dev/null && return 0
  echo "no private mount namespace here (unshare -m: $(unshare -n -m true 2>&1 | head -n 1)): $1 skipped"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
}
