#!/usr/bin/env bash
# Makes the archive an integrator ships from, out of what build-tools/build.sh
# built into dist/, and checks it (build-tools/internal/release-check.py):
#
#   dist/release/lullwatch-natives-<version>.zip
#     lullwatch-natives-<version>/
#       <target>/<library>   every library the build recorded for the release
#                            (dist/release-files/<target>/<library>.txt)
#       debug/<target>/<each DLL's debug file>  README.txt  THIRD-PARTY-NOTICES.txt  SHA256SUMS
#       host-java/src/.../<Class>.java  the Java declaration of each released class
#       jni/<library>/<library>.md      each library's page
#                            (both under their paths in this tree, so the
#                            pages' links to each other and to the
#                            declarations hold)
#
# The same commit gives the same bytes: fixed order, modes and times (the
# commit's), and the notices come from the Debian packages the build uses.
set -euo pipefail
cd "$(dirname "$0")/.."

source build-tools/internal/script-lib.sh

version=$(head -n 1 VERSION)
name=lullwatch-natives-$version
staging=$(build_dir release)
stage=$staging/$name
archive=dist/release/$name.zip

for target in "${RELEASE_FOLDERS[@]}"; do
  if ! ls "dist/release-files/$target"/*.txt >/dev/null 2>&1; then
    echo "release: nothing of $target is built for the release; run build-tools/build.sh first" >&2
    exit 1
  fi
done

rm -rf "$staging" dist/release
mkdir -p "$stage" dist/release
python3 build-tools/internal/release_files.py | while read -r target file debug; do
  mkdir -p "$stage/$target"
  cp "dist/$target/$file" "$stage/$target/"
  if [ -n "$debug" ]; then
    mkdir -p "$stage/debug/$target"
    cp "dist/debug/$target/$debug" "$stage/debug/$target/"
  fi
done

for document in $(python3 build-tools/internal/release_files.py documents); do
  mkdir -p "$stage/$(dirname "$document")"
  cp "$document" "$stage/$document"
done

commit=$(git rev-parse HEAD 2>/dev/null || echo unknown)
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 0)

# The arm64 DLLs' compiler runtime is the pinned Zig's, under its licence.
zig_license=$(dirname "$(build-tools/toolchains/fetch-zig.sh)")/LICENSE

python3 - "$stage" "$version" "$commit" "$zig_license" <<'EOF'
import re
import sys
import textwrap

sys.path.insert(0, "build-tools/internal")
import release_files  # noqa: E402

stage, version, commit, zig_license = sys.argv[1:]


def read(path):
    with open(path) as f:
        return f.read().rstrip("\n")


gcc = read("/usr/share/doc/gcc-mingw-w64-base/copyright")
exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION$.*?requirements of the license of GCC\.$",
                      gcc, re.M | re.S).group(0)
# What goes into the release, as the build recorded it: one entry a library, with the
# targets it is built for.
libraries = {}
for (target, file), fields in release_files.records().items():
    entry = libraries.setdefault(file, {"targets": [], **fields})
    entry["targets"].append(target)
listing = []
for file, entry in sorted(libraries.items()):
    listing.append(f"  {file} ({', '.join(entry['targets'])})")
    for text in (entry["description"], entry.get("note")):
        if text:
            listing += textwrap.wrap(text, 72, initial_indent=" " * 6, subsequent_indent=" " * 6,
                                     break_on_hyphens=False)
# Each library's notice of the third-party code in it, where it has one:
# its row of the table, then its section.
notices = release_files.notices()
documents = release_files.documents()
fills = {
    "LIBRARIES": "\n".join(listing),
    "DECLARATIONS": "\n".join("  " + d for d in documents if d.endswith(".java")),
    "PAGES": "\n".join("  " + d for d in documents if d.endswith(".md")),
    "LIBRARY_ROWS": "\n".join(row for row, _ in notices),
    "LIBRARY_NOTICES": "\n\n\n".join(section for _, section in notices),
    "VERSION": version,
    "COMMIT": commit,
    "GCC_RUNTIME_EXCEPTION": exception,
    "ZIG_LICENSE": read(zig_license),
    "ZIG_VERSION": re.search(r"^version=(\S+)$", read("build-tools/toolchains/zig.pin"), re.M).group(1),
}


def fill(text):
    # @FILE:<path>@ is that file's text; the rest are the fills above.
    return re.sub(r"@(FILE:[^@\s]+|[A-Z_0-9]+)@",
                  lambda m: read(m.group(1)[5:]) if m.group(1).startswith("FILE:") else fill(fills[m.group(1)]), text)


for name in ("README.txt", "THIRD-PARTY-NOTICES.txt"):
    text = fill(read(f"build-tools/internal/release/{name}.in"))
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

build-tools/internal/release-check.py "$archive"
echo "release: $archive ($(stat -c %s "$archive") bytes)"
