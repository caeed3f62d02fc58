# What the scripts that build a cached system from Debian's packages share
# (x86-guest/image.sh, arm64-wine/root.sh): this machine's Debian archives,
# and the build's log. Sourced; the script sets build_name (how its messages
# begin) and build_log before it calls step or run.
# shellcheck shell=bash

# debian_archives: "URI SUITE" for each Debian archive this machine's apt
# sources name (the main one, its updates and security suites), as apt has
# indexed them; the build names no host of its own.
debian_archives() {
  # shellcheck disable=SC2016 # apt's own placeholders
  apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(ORIGIN)' 'Identifier: Packages' \
    | awk '$3 == "Debian" { print $1, $2 }' | sort -u
}

# step MESSAGE: says what the build does now, on standard error and in the log.
step() {
  echo "$build_name: $*" >&2
  echo "== $*" >>"$build_log"
}

# run COMMAND...: runs it with its output in the log; when it fails, shows
# the log's end and ends the script.
run() {
  "$@" >>"$build_log" 2>&1 || {
    tail -n 40 "$build_log" >&2
    echo "$build_name: the build failed at: $*; the whole log is $build_log" >&2
    exit 1
  }
}
