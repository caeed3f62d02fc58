# What the scripts that build a cached system from Debian's packages share
# (runners/x86-guest/image.sh, runners/arm64-wine/root.sh): this machine's Debian archives,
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

# debian_sources: those archives as apt's one-line sources, "deb URI SUITE
# main", for mmdebstrap; fails when none is Debian 12's.
debian_sources() {
  local archives
  archives=$(debian_archives)
  grep -q ' bookworm$' <<<"$archives" || { echo "$build_name: no Debian bookworm archive in this machine's apt sources" >&2; return 1; }
  awk '{ print "deb", $1, $2, "main" }' <<<"$archives"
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

# Each such system is kept in a cache folder of its own, named for its
# recipe, which is ready once it holds a file `ready`; the cache's .lock is
# taken shared by whoever uses a system and alone by whoever builds or
# prunes one, so no one takes a system that is being removed.

# cached_ready DIR: whether the system in DIR is ready, marking it used (the
# prune keeps what was used in the last week).
cached_ready() {
  local ready=1
  exec 8>"$(dirname "$1")/.lock"
  flock -s 8
  [ -e "$1/ready" ] && touch -c "$1/ready" && ready=0
  exec 8>&-
  return $ready
}

# cache_install WORK FINAL: the system built in WORK becomes FINAL, in place
# of whatever a build or prune cut short left there (never inside it, where
# a ready mark would then stand beside a broken system). Call it holding
# the cache's lock alone.
cache_install() {
  rm -rf --one-file-system "$2"
  mv "$1" "$2"
}

# prune_unused CACHE: removes the systems of CACHE that no run has used for a
# week, each one's ready mark first, so that a half-removed system never
# looks ready. Call it holding CACHE's lock alone.
prune_unused() {
  local ready
  while IFS= read -r -d '' ready; do
    rm -f "$ready"
    rm -rf --one-file-system "$(dirname "$ready")"
  done < <(find "$1" -mindepth 2 -maxdepth 2 -name ready -mtime +7 -print0)
}
