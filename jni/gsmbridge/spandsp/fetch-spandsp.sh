#!/usr/bin/env bash
# Prints the path of spandsp's original source tarball, the one spandsp.pin
# beside this names, fetched once per machine into a shared cache through apt
# (internal/pinned-fetch.sh), without touching the machine's apt
# configuration, lists or caches, nor running its hooks: apt runs on a state
# of its own in the fetch's private folder. Every preset and every clean
# build reuses it, so a machine without network builds once the cache holds
# it. The tarball's
# SHA-256 is checked against the pin on every use; a cached tarball that
# differs is refused and left where it is, for a person to look at.
#   fetch-spandsp.sh
# The cache: build-tools/internal/cache-dir.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../build-tools/internal/pinned-fetch.sh"
source "$here/../../../build-tools/internal/private-apt.sh"
pin=$here/spandsp.pin
dir=$(cache_folder spandsp)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

read_pin "$pin" version sha256
# Debian's original tarball carries the upstream version: the package's without its revision.
tarball=$(pinned_folder "$dir" "$sha256")/spandsp_${version%-*}.orig.tar.xz

# apt_source: spandsp's source package into the current folder, apt on a
# state of its own in apt/ beside it (private-apt.sh). The deb-src entry
# mirrors the machine's own main Debian archive; apt checks what it downloads
# against Debian's signed index. The orig tarball is all the build needs; apt
# may fail on the Debian diff afterwards, so what arrived is what counts.
apt_source() {
  local uri suite state=$PWD/../apt
  # shellcheck disable=SC2016 # apt's own placeholders
  read -r uri suite < <(apt-get indextargets --format '$(URI) $(CODENAME)' 'Identifier: Packages' \
    | sed -n 's#^\(.*\)/dists/[^ ]*/main/[^ ]* \([^ -]*\)$#\1 \2#p' | head -n 1)
  [ -n "$uri" ] || { echo "fetch-spandsp: no Debian main archive in apt's sources"; return 1; }
  private_apt "$state"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$uri" "$suite" "$keyring" >"$state/sources/spandsp.sources"
  APT_CONFIG=$state/apt.conf apt-get -q update
  APT_CONFIG=$state/apt.conf apt-get -q source --download-only "spandsp=$version" || true
}

lock_cache "$dir"
fetch_how="by apt, checked against Debian's signed index" fetch_pinned "$tarball" "$sha256" "$pin" "spandsp $version" apt_source
echo "$tarball"
