#!/usr/bin/env bash
# Prints the folder that holds libc++'s headers (<utility> and the rest),
# unpacked from the .deb of Debian's libc++-14-dev that libcxx.pin beside
# this names, without installing the package (it conflicts with other
# versions of itself). The .deb is fetched once per machine into the shared
# cache (internal/pinned-fetch.sh) by apt on a state of its own
# (private-apt.sh: the machine's apt lists, caches and hooks untouched),
# which checks it against Debian's signed index; the pin's SHA-256 is checked
# on every use. The headers are unpacked beside and then given their name,
# so a configure never reads a half-made folder, and checked against the
# .deb on every use (unpack_pinned), naming a file changed, missing or added.
#   fetch-libcxx.sh
# The cache: build-tools/internal/cache-dir.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../../build-tools/internal
source "$tools/pinned-fetch.sh"
source "$tools/private-apt.sh"
source "$tools/debian-build.sh"
pin=$here/libcxx.pin
read_pin "$pin" package version sha256
dir=$(cache_folder libcxx)
pinned=$(pinned_folder "$dir" "$sha256")
# apt's name of the file: the version's colon escaped.
deb=$pinned/${package%:*}_${version//:/%3a}_${package#*:}.deb
tree=$pinned/unpacked

# apt_download: the .deb into the current folder, from this machine's Debian
# archives (debian-build.sh).
apt_download() {
  local state=$PWD/../apt
  private_apt "$state"
  debian_archives | awk '{
    printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: main\n", $1, $2
    printf "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n" }' >"$state/sources/debian.sources"
  APT_CONFIG=$state/apt.conf apt-get -q update
  APT_CONFIG=$state/apt.conf apt-get -q download "$package=$version"
}

lock_cache "$dir"
fetch_how="by apt, checked against Debian's signed index" \
  fetch_pinned "$deb" "$sha256" "$pin" "$package $version" apt_download
unpack_deb() { dpkg-deb -x "$1" "$2"; }
unpack_pinned "$deb" "$tree" "$package $version" unpack_deb
include=$tree/usr/lib/llvm-14/include/c++/v1
[ -f "$include/utility" ] || { echo "fetch-libcxx: $deb holds no $include/utility" >&2; exit 1; }
echo "$include"
