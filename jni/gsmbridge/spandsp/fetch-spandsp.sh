#!/usr/bin/env bash
# Prints the path of spandsp's original source tarball, fetched once per
# machine into a shared cache through apt, without touching the machine's apt
# configuration. Every preset and every clean build reuses it, so a machine
# without network builds once the cache holds it. The cache keeps apt's signed
# index beside the tarball, and the tarball is checked against it on every
# use: Debian's signature on the Release file, the Sources index's hash in
# it, the tarball's hash in that.
#   fetch-spandsp.sh
# The cache: build-tools/internal/cache-dir.sh.
set -euo pipefail
dir=$("$(dirname "$0")/../../../build-tools/internal/cache-dir.sh")/spandsp
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
apt_dir=$dir/apt
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# Builds of several trees may configure at once: one fetch at a time.
exec 9>"$dir/.lock"
flock 9

tarball() { ls "$dir"/spandsp_*.orig.tar.* 2>/dev/null | head -n 1 || true; }

# verified TARBALL: whether the index apt fetched with it, still signed by
# Debian, gives the tarball's bytes.
verified() {
  local name release sources index_hash tarball_hash
  name=$(basename "$1")
  release=$(ls "$apt_dir"/lists/*_InRelease 2>/dev/null | head -n 1)
  sources=$(ls "$apt_dir"/lists/*_main_source_Sources* 2>/dev/null | head -n 1)
  [ -n "$release" ] && [ -n "$sources" ] || return 1
  index_hash=$(gpgv --keyring "$keyring" --output - "$release" 2>/dev/null |
    awk '/^[^ ]/ { in_sha = ($1 == "SHA256:") } in_sha && $3 == "main/source/Sources" { print $1 }') || return 1
  [ -n "$index_hash" ] || return 1
  [ "$(/usr/lib/apt/apt-helper cat-file "$sources" | sha256sum | cut -d' ' -f1)" = "$index_hash" ] || return 1
  tarball_hash=$(/usr/lib/apt/apt-helper cat-file "$sources" |
    awk -v name="$name" '/^[^ ]/ { in_sha = ($1 == "Checksums-Sha256:") } in_sha && $3 == name { print $1; exit }')
  [ -n "$tarball_hash" ] && [ "$(sha256sum < "$1" | cut -d' ' -f1)" = "$tarball_hash" ]
}

cached=$(tarball)
if [ -n "$cached" ]; then
  if verified "$cached"; then echo "$cached"; exit 0; fi
  echo "fetch-spandsp: $cached does not match Debian's signed index; fetching it again" >&2
  rm -f "$cached"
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
# The orig tarball is all the build needs; apt may fail on the Debian diff
# afterwards, so its exit status is judged by what arrived.
(cd "$dir" && apt-get "${opts[@]}" source --download-only spandsp >/dev/null 2>&1) || true
fetched=$(tarball)
if [ -z "$fetched" ]; then
  echo "fetch-spandsp: spandsp's source tarball is not in the cache $dir and could not be fetched from" \
    "$uri ($suite). Connect this machine to the network for one configure, or copy $dir from a machine" \
    "that has it." >&2
  exit 1
fi
verified "$fetched" || { echo "fetch-spandsp: $fetched does not match Debian's signed index" >&2; exit 1; }
echo "$fetched"
