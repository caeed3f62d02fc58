#!/usr/bin/env bash
# Builds this Maven project as a user would, with Debian's Maven, against
# the natives' Maven repository that build-tools/build.sh makes (dist/maven):
#   build.sh OUT REPOSITORY
# The project is copied to OUT/project (Maven writes target/ beside its
# pom), with the tree's host-java/src as its declarations. Its local
# repository is OUT/m2, so the user's ~/.m2 is left alone: the plugins come
# from Maven Central once per OUT, and the natives' artifacts are dropped
# from it first, so that they come afresh from REPOSITORY.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1 repository=$2
[ -d "$repository" ] || { echo "consumer: no Maven repository $repository; build-tools/build.sh makes it" >&2; exit 1; }
rm -rf "$out/project" "$out/m2/com/lullwatch"
mkdir -p "$out/project"
cp -r "$here/pom.xml" "$here/src" "$out/project/"
cd "$out/project"
# Quiet, Debian's Maven 3.8 still writes colour resets: they go.
mvn --batch-mode --no-transfer-progress --quiet -Dmaven.repo.local="$out/m2" \
  -Dlullwatch.repository="file://$repository" -Dlullwatch.declarations="$root/host-java/src" package 2>&1 \
  | sed 's/\x1b\[0m//g'
echo "consumer: built $out/project/target/natives-consumer.jar, with $(cd target/lib && echo *)"
