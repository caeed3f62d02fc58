# What the tests written as scripts share, sourced by each (cache-test.sh for
# the shared cache's fetchers, presets_test.sh, release_folders_test.sh,
# cache_prune_test.sh): a scratch folder ($work,
# removed at the end), the count of failures, and a copy of the tree to work in.
# shellcheck shell=bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fail TEXT: counts a failure and says it.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# said FILE TEXT: whether FILE says TEXT; CMake wraps the lines of its messages.
said() {
  tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"
}

# into_tree_copy: the tree copied into $work/tree (tree_copy), and the shell
# in that copy.
into_tree_copy() {
  mkdir -p "$work/tree"
  tree_copy "$work/tree"
  cd "$work/tree" || exit 1
}
