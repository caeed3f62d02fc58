#!/usr/bin/env bash
# Prints the path of spandsp's original source tarball, the one spandsp.pin
# beside this names, fetched once per machine into a shared cache through apt,
# without touching the machine's apt configuration. Every preset and every
# clean build reuses it, so a machine without network builds once the cache
# holds it. The tarball's SHA-256 is checked against the pin on every use; a
# cached tarball that differs is refused and left where it is, for a person to
# look at.
#   fetch-spandsp.sh
# The cache: build-tools/internal/cache-dir.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../build-tools/internal/pinned-tarball.sh"
pin=$here/spandsp.pin
dir=$(cache_folder spandsp)
apt_dir=$dir/apt
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

version=$(pin_value "$pin" version)
sha256=$(pin_value "$pin" sha256)
[ -n "$version" ] && [ -n "$sha256" ] || { echo "fetch-spandsp: $pin gives no version or no sha256" >&2; exit 1; }
# Debian's original tarball carries the upstream version: the package's without its revision.
tarball=$dir/spandsp_${version%-*}.orig.tar.xz

lock_cache "$dir"
check() { check_tarball "$tarball" "$sha256" "$pin" spandsp; }

if [ -e "$tarball" ]; then
  check || exit 1
  echo "$tarball"
  exit 0
fi

mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
# The deb-src entry mirrors the machine's own main Debian archive.
read -r uri suite < <(apt-get indextargets --format '$(URI) $(CODENAME)' 'Identifier: Packages' \
  | sed -n 's#^\(.*\)/dists/[^ ]*/main/[^ ]* \([^ -]*\)$#\1 \2#p' | head -n 1)
[ -n "$uri" ] || { echo "fetch-spandsp: no Debian main archive in apt's sources" >&2; exit 1; }
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
  "$uri" "$suite" "$keyring" > "$apt_dir/sources/spandsp.sources"

opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
      -o APT::Sandbox::User=root -q)
apt-get "${opts[@]}" update >/dev/null 2>&1 || true
# apt checks what it downloads against Debian's signed index. The orig tarball
# is all the build needs; apt may fail on the Debian diff afterwards, so its
# exit status is judged by what arrived.
(cd "$dir" && apt-get "${opts[@]}" source --download-only "spandsp=$version" >/dev/null 2>&1) || true
if [ ! -e "$tarball" ]; then
  echo "fetch-spandsp: spandsp $version's source tarball is not in the cache $dir and could not be fetched" \
    "from $uri ($suite). Connect this machine to the network for one configure, or copy $dir from a machine" \
    "that has it." >&2
  exit 1
fi
check || exit 1
echo "$tarball"
