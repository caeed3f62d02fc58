# The one way the build fetches a pinned file into the machine-wide cache,
# sourced by each fetcher (a library's own, under jni/<library>/, and the
# toolchains', build-tools/toolchains/). A pin is a file of KEY=VALUE lines,
# the file's sha256 among them. Whatever fetches the file checks TLS as the
# system does and sends no credentials: what it brings is taken on the pin's
# SHA-256 alone, in a folder of its own, and only then given its name in the
# cache, so a bad fetch never reaches a name that another build reads.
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

# read_pin PIN KEY...: each KEY's value in PIN, into the variable KEY; ends
# the script, saying so, when PIN gives none.
read_pin() {
  local pin=$1 key value
  shift
  for key in "$@"; do
    value=$(pin_value "$pin" "$key")
    [ -n "$value" ] || { echo "$(basename "$0" .sh): $pin gives no $key" >&2; exit 1; }
    printf -v "$key" %s "$value"
  done
}

# lock_cache DIR: waits until no other fetch works in DIR, and holds it until
# the script ends (builds of several trees may configure at once); gives up,
# saying so, after cache_lock_wait seconds, as a fetch that long is stuck
# (every download has its own time limits). Whatever a fetch that was killed
# left in a private folder (fetch_folder) goes.
cache_lock_wait=1800
lock_cache() {
  exec 9>"$1/.lock"
  flock -w "$cache_lock_wait" 9 || {
    echo "$(basename "$0" .sh): waited ${cache_lock_wait}s for $1/.lock, which another fetch holds:" \
      "if no other build is under way, one stopped without letting it go; end that process." >&2
    exit 1
  }
  cache_locked=$1
  rm -rf "$1"/.fetch.*
}

# fetch_folder VAR: VAR names a new private folder in the cache that
# lock_cache holds, for what is on its way into the cache; it goes when the
# script ends, however it ends (or, when killed, at the next lock).
fetch_folders=()
fetch_folder() {
  local folder
  folder=$(mktemp -d "$cache_locked/.fetch.XXXXXX")
  fetch_folders+=("$folder")
  printf -v "$1" %s "$folder"
}
trap '[ ${#fetch_folders[@]} -eq 0 ] || rm -rf "${fetch_folders[@]}"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# pinned_folder DIR SHA256: the folder in DIR of what is pinned by SHA256
# (its first 16 digits), made: pins of other files with the same name, as
# two checkouts may hold, share one cache.
pinned_folder() {
  mkdir -p "$1/${2:0:16}"
  echo "$1/${2:0:16}"
}

# check_pinned FILE SHA256 PIN WHAT: whether FILE is the pinned one; if not,
# why not, on stderr. A file that differs is left for a person to look at.
check_pinned() {
  local actual
  actual=$(sha256sum <"$1" | cut -d' ' -f1)
  [ "$actual" = "$2" ] && return 0
  echo "$(basename "$0" .sh): $1 has SHA-256 $actual, not the $2 that $3 pins: it is not the pinned $4." \
    "It is left as it is; remove it to have the pinned one fetched again." >&2
  return 1
}

# fetch_pinned FILE SHA256 PIN WHAT COMMAND...: makes sure FILE (in a folder
# that lock_cache holds, pinned_folder's) is the pinned one. When FILE is not
# there, COMMAND runs in a new private folder (fetch_folder) and must leave a
# file of FILE's name there; that file becomes FILE only when its SHA-256 is
# the pin's.
# Fails, saying why, when the fetch fails or brings something else (nothing
# of it is kept), or when a cached FILE differs from the pin (left as it is).
# A fetch says so on stderr, with fetch_how, the caller's word on how it came
# (which checks it passed on the way).
fetch_pinned() {
  local file=$1 sha256=$2 pin=$3 what=$4 work fetched actual
  shift 4
  if [ ! -e "$file" ]; then
    fetch_folder work
    fetched=$work/out/$(basename "$file")
    if ! (mkdir "$work/out" && cd "$work/out" && "$@") >"$work/log" 2>&1 || [ ! -f "$fetched" ]; then
      cat "$work/log" >&2
      echo "$(basename "$0" .sh): the pinned $what is not in the cache $(dirname "$file") and could not be" \
        "fetched. Connect this machine to the network for one configure, or copy $file from a machine" \
        "that has it." >&2
      return 1
    fi
    actual=$(sha256sum <"$fetched" | cut -d' ' -f1)
    if [ "$actual" != "$sha256" ]; then
      echo "$(basename "$0" .sh): the fetched $(basename "$file") has SHA-256 $actual, not the $sha256 that" \
        "$pin pins: it is not the pinned $what, and nothing of it was kept." >&2
      return 1
    fi
    mv "$fetched" "$file"
    echo "$(basename "$0" .sh): fetched the pinned $what into $file ${fetch_how:-}, its SHA-256 the pin's" >&2
  fi
  check_pinned "$file" "$sha256" "$pin" "$what"
}

# https_get URL: fetches URL into the current folder under its own file name,
# checking the server's certificate against the system's trusted ones (as
# apt, pip and git here do; never without that check), reading no curl
# configuration and sending no credentials; a download slower than 1 KB/s
# for a minute is given up, so a stalled server never holds the cache.
https_get() {
  curl -q --fail --silent --show-error --location --proto '=https' --proto-redir '=https' \
    --retry 2 --connect-timeout 30 --speed-limit 1024 --speed-time 60 --remote-name "$1"
}

# unpack_pinned ARCHIVE TREE WHAT COMMAND...: makes sure TREE holds what
# ARCHIVE (checked against its pin) holds, file by file (tree-check.py beside
# this). When TREE is not there, COMMAND ARCHIVE FOLDER unpacks into a
# private folder, which becomes TREE only once complete. Fails naming every
# file changed, missing or added; such a tree is left for a person to look at.
unpack_pinned() {
  local archive=$1 tree=$2 what=$3 work problems
  shift 3
  if [ ! -d "$tree" ]; then
    fetch_folder work
    "$@" "$archive" "$work/tree" || { echo "$(basename "$0" .sh): $archive could not be unpacked" >&2; return 1; }
    mv "$work/tree" "$tree"
  fi
  problems=$(python3 "$(dirname "${BASH_SOURCE[0]}")/tree-check.py" "$archive" "$tree") && return 0
  echo "$(basename "$0" .sh): the unpacked $what in $tree is not what $archive holds: $problems." \
    "Remove $tree to have it unpacked afresh." >&2
  return 1
}
