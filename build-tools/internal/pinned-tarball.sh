# What the fetchers of a pinned tarball share, sourced by each
# (jni/gsmbridge/spandsp/fetch-spandsp.sh, build-tools/toolchains/fetch-zig.sh):
# a pin is a file of KEY=VALUE lines, the tarball's sha256 among them.
# shellcheck shell=bash

# cache_folder NAME: the folder NAME of the machine-wide cache
# (cache-dir.sh beside this), made, as an absolute path.
cache_folder() {
  local dir
  dir=$("$(dirname "${BASH_SOURCE[0]}")/cache-dir.sh")/$1
  mkdir -p "$dir"
  (cd "$dir" && pwd)
}

# pin_value PIN KEY: KEY's value in PIN.
pin_value() {
  sed -n "s/^$2=//p" "$1"
}

# lock_cache DIR: waits until no other fetch works in DIR, and holds it until
# the script ends (builds of several trees may configure at once).
lock_cache() {
  exec 9>"$1/.lock"
  flock 9
}

# check_tarball TARBALL SHA256 PIN WHAT: whether TARBALL is the pinned one;
# if not, why not, on stderr. A tarball that differs is left for a person to
# look at.
check_tarball() {
  local actual
  actual=$(sha256sum <"$1" | cut -d' ' -f1)
  [ "$actual" = "$2" ] && return 0
  echo "$(basename "$0" .sh): $1 has SHA-256 $actual, not the $2 that $3 pins: it is not the pinned $4." \
    "It is left as it is; remove it to have the pinned one fetched again." >&2
  return 1
}
