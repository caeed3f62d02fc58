#!/usr/bin/env bash
# Fetches spandsp's original source tarball through apt, checked against the
# signed index of the machine's own Debian archive, without touching the
# machine's apt configuration. Prints the tarball's path.
#   fetch-spandsp.sh DIR
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
existing=$(ls "$dir"/spandsp_*.orig.tar.* 2>/dev/null | head -n 1 || true)
if [ -n "$existing" ]; then echo "$existing"; exit 0; fi

apt_dir="$dir/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
# The deb-src entry mirrors the machine's own main Debian archive.
read -r uri suite < <(apt-get indextargets --format '$(URI) $(CODENAME)' 'Identifier: Packages' \
  | sed -n 's#^\(.*\)/dists/[^ ]*/main/[^ ]* \([^ -]*\)$#\1 \2#p' | head -n 1)
[ -n "$uri" ] || { echo "fetch-spandsp: no Debian main archive in apt's sources" >&2; exit 1; }
signed_by=/usr/share/keyrings/debian-archive-keyring.gpg
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
  "$uri" "$suite" "$signed_by" > "$apt_dir/sources/spandsp.sources"

opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
      -o APT::Sandbox::User=root -q)
apt-get "${opts[@]}" update >/dev/null
# The orig tarball is all the build needs; apt may fail on the Debian diff
# afterwards, so its exit status is judged by what arrived.
(cd "$dir" && apt-get "${opts[@]}" source --download-only spandsp >/dev/null 2>&1) || true
tarball=$(ls "$dir"/spandsp_*.orig.tar.* 2>/dev/null | head -n 1 || true)
[ -n "$tarball" ] || { echo "fetch-spandsp: spandsp's source tarball did not arrive" >&2; exit 1; }
echo "$tarball"
