#!/usr/bin/env bash
# Unpacks libc++'s headers from Debian's libc++-14-dev, of the version of the
# installed clang, into a cache kept once per machine, without installing the
# package (it conflicts with other versions of itself). apt checks the package
# against the signed index. Prints the folder that holds <utility>.
#   fetch-libcxx.sh
# The cache: build-tools/internal/cache-dir.sh.
set -euo pipefail
version=$(dpkg-query -W -f='${Version}' clang-14)
cache=$("$(dirname "$0")/../../../build-tools/internal/cache-dir.sh")
dir="$cache/libc++-14-dev_${version//:/%3a}"
include="$dir/usr/lib/llvm-14/include/c++/v1"
if [ -f "$include/utility" ]; then echo "$include"; exit 0; fi

work=$(mktemp -d "$cache/.libcxx.XXXXXX" 2>/dev/null || { mkdir -p "$cache" && mktemp -d "$cache/.libcxx.XXXXXX"; })
trap 'rm -rf "$work"' EXIT
download() { (cd "$work" && apt-get -q -o APT::Sandbox::User=root download "libc++-14-dev=$version" >/dev/null); }
# A machine whose package lists were cleaned knows no package to download.
if ! download; then
  [ "$(id -u)" -eq 0 ] && apt-get update -qq && download || {
    echo "fetch-libcxx: could not download libc++-14-dev=$version (cache: $cache)" >&2
    exit 1
  }
fi
dpkg-deb -x "$work"/libc++-14-dev_*.deb "$work/root"
rm -rf "$dir"
mv "$work/root" "$dir"
echo "$include"
