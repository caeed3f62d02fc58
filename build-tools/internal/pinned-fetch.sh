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

# lock_cache DIR: waits until no other fetch works in DIR, and holds it until
# the script ends (builds of several trees may configure at once).
lock_cache() {
  exec 9>"$1/.lock"
  flock 9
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
# that lock_cache holds) is the pinned one. When FILE is not there, COMMAND
# runs in a new private folder beside it and must leave a file of FILE's
# name there; that file becomes FILE only when its SHA-256 is the pin's.
# Fails, saying why, when the fetch fails or brings something else (nothing
# of it is kept), or when a cached FILE differs from the pin (left as it is).
# A fetch says so on stderr, with fetch_how, the caller's word on how it came
# (which checks it passed on the way).
fetch_pinned() {
  local file=$1 sha256=$2 pin=$3 what=$4 work fetched actual
  shift 4
  if [ ! -e "$file" ]; then
    work=$(mktemp -d "$(dirname "$file")/.fetch.XXXXXX")
    fetched=$work/out/$(basename "$file")
    if ! (mkdir "$work/out" && cd "$work/out" && "$@") >"$work/log" 2>&1 || [ ! -f "$fetched" ]; then
      cat "$work/log" >&2
      rm -rf "$work"
      echo "$(basename "$0" .sh): the pinned $what is not in the cache $(dirname "$file") and could not be" \
        "fetched. Connect this machine to the network for one configure, or copy $file from a machine" \
        "that has it." >&2
      return 1
    fi
    actual=$(sha256sum <"$fetched" | cut -d' ' -f1)
    if [ "$actual" != "$sha256" ]; then
      rm -rf "$work"
      echo "$(basename "$0" .sh): the fetched $(basename "$file") has SHA-256 $actual, not the $sha256 that" \
        "$pin pins: it is not the pinned $what, and nothing of it was kept." >&2
      return 1
    fi
    mv "$fetched" "$file"
    rm -rf "$work"
    echo "$(basename "$0" .sh): fetched the pinned $what into $file ${fetch_how:-}, its SHA-256 the pin's" >&2
  fi
  check_pinned "$file" "$sha256" "$pin" "$what"
}

# https_get URL: fetches URL into the current folder under its own file name,
# checking the server's certificate against the system's trusted ones (as
# apt, pip and git here do; never without that check), reading no curl
# configuration and sending no credentials.
https_get() {
  curl -q --fail --silent --show-error --location --proto '=https' --proto-redir '=https' \
    --retry 2 --connect-timeout 30 --remote-name "$1"
}
