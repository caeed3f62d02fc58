# What the tests of the shared cache's fetchers share, sourced by each
# (jni/gsmbridge/tests/spandsp_cache_test.sh, build-tools/toolchains/zig_cache_test.sh):
# a scratch folder ($work, removed at the end) whose cache/ stands in for the
# machine's, commands run there with the network taken away, and the count
# of failures. Without a way to take the network away the test is skipped (77).
# shellcheck shell=bash
unshare -n true 2>/dev/null || { echo "unshare -n is not available here: the network cannot be taken away"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fail TEXT: counts a failure and says it.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# offline COMMAND...: COMMAND with $work/cache as the cache and no network;
# npm, which retries a registry it cannot reach for a minute, tries once.
offline() {
  LULLWATCH_CACHE_DIR=$work/cache npm_config_fetch_retries=0 unshare -n "$@"
}

# said FILE TEXT: whether FILE says TEXT; CMake wraps the lines of its messages.
said() {
  tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"
}
