#!/usr/bin/env bash
# Makes the archive an integrator ships from, out of what build-tools/build.sh
# built into dist/, and checks it (build-tools/internal/release-check.py):
#
#   dist/release/lullwatch-natives-<version>.zip
#     lullwatch-natives-<version>/
#       windows-x86/*.dll  windows-x64/*.dll  macos-x64/libframelayer.dylib (if built)
#       debug/<target>/*.dll.debug  README.txt  THIRD-PARTY-NOTICES.txt  SHA256SUMS
#
# The same commit gives the same bytes: fixed order, modes and times (the
# commit's), and the notices come from the Debian packages the build uses.
set -euo pipefail
cd "$(dirname "$0")/.."

source build-tools/internal/presets.sh

version=$(head -n 1 VERSION)
name=lullwatch-natives-$version
staging=$(build_dir release)
stage=$staging/$name
archive=dist/release/$name.zip

for target in windows-x86 windows-x64; do
  if ! ls "dist/$target"/*.dll >/dev/null 2>&1; then
    echo "release: dist/$target holds no DLLs; run build-tools/build.sh first" >&2
    exit 1
  fi
done

rm -rf "$staging" dist/release
mkdir -p "$stage" dist/release
for target in windows-x86 windows-x64; do
  mkdir -p "$stage/$target" "$stage/debug/$target"
  cp "dist/$target"/*.dll "$stage/$target/"
  cp "dist/debug/$target"/*.dll.debug "$stage/debug/$target/"
done
if [ -f dist/macos-x64/libframelayer.dylib ]; then
  mkdir -p "$stage/macos-x64"
  cp dist/macos-x64/libframelayer.dylib "$stage/macos-x64/"
fi

commit=$(git rev-parse HEAD 2>/dev/null || echo unknown)
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 0)

python3 - "$stage" "$version" "$commit" <<'EOF'
import re
import sys

stage, version, commit = sys.argv[1:]


def read(path):
    with open(path) as f:
        return f.read().rstrip("\n")


gcc = read("/usr/share/doc/gcc-mingw-w64-base/copyright")
exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION$.*?requirements of the license of GCC\.$",
                      gcc, re.M | re.S).group(0)
fills = {
    "VERSION": version,
    "COMMIT": commit,
    "SPANDSP_COPYRIGHT": read("/usr/share/doc/libspandsp-dev/copyright"),
    "LIBGSM_COPYRIGHT": read("/usr/share/doc/libgsm1/copyright"),
    "LGPL_2_1": read("/usr/share/common-licenses/LGPL-2.1"),
    "MINGW_COPYRIGHT": read("/usr/share/doc/mingw-w64-common/copyright"),
    "GCC_RUNTIME_EXCEPTION": exception,
}
for name in ("README.txt", "THIRD-PARTY-NOTICES.txt"):
    text = re.sub(r"@([A-Z_0-9]+)@", lambda m: fills[m.group(1)], read(f"build-tools/internal/release/{name}.in"))
    with open(f"{stage}/{name}", "w") as f:
        f.write(text + "\n")
EOF

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | LC_ALL=C sort \
  | xargs sha256sum >SHA256SUMS)

python3 - "$stage" "$archive" "$epoch" <<'EOF'
import os
import sys
import time
import zipfile

stage, archive, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
root = os.path.basename(stage)
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip time cannot be before 1980
files = sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, names in os.walk(stage) for f in names)
with zipfile.ZipFile(archive, "w") as z:
    for rel in files:
        info = zipfile.ZipInfo(f"{root}/{rel}", stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = 0o644 << 16
        with open(os.path.join(stage, rel), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
EOF

python3 build-tools/internal/release-check.py "$archive"
echo "release: $archive ($(stat -c %s "$archive") bytes)"
