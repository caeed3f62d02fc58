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
#       maven/...            dist/maven/, the Maven artifacts of the same files
#                            and the loader (internal/maven_repo.py), made
#                            here afresh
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

make_maven_repo

rm -rf "$staging" dist/release
mkdir -p "$stage" dist/release
cp -r dist/maven "$stage/maven"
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

for text in README.txt THIRD-PARTY-NOTICES.txt; do
  python3 build-tools/internal/release_files.py text "$text" >"$stage/$text"
done

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | LC_ALL=C sort \
  | xargs sha256sum >SHA256SUMS)

python3 - "$stage" "$archive" <<'EOF'
import os
import sys

sys.path.insert(0, "build-tools/internal")
import fixed_zip  # noqa: E402
import release_files  # noqa: E402

stage, archive = sys.argv[1:]
root = os.path.basename(stage)
files = sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, names in os.walk(stage) for f in names)


def content(rel):
    with open(os.path.join(stage, rel), "rb") as f:
        return f.read()


fixed_zip.write(archive, [(f"{root}/{rel}", content(rel)) for rel in files], release_files.epoch())
EOF

build-tools/internal/release-check.py "$archive"
echo "release: $archive ($(stat -c %s "$archive") bytes)"
