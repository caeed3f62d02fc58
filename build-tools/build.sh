#!/usr/bin/env bash
# Builds every deliverable this machine can build into dist/<target>/, then
# runs the demos. Build directories: $LULLWATCH_BUILD_DIR/<preset> (default
# build/<preset>).
set -euo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh
source build-tools/internal/presets.sh
for preset in "${DELIVERABLE_PRESETS[@]}"; do
  configure_and_build "$preset"
done
echo
echo "deliverables:"
find dist -type f \( -name '*.dll' -o -name '*.so' -o -name '*.dylib' \) | sort | sed 's/^/  /'
for demo in build-tools/demos/*.sh; do
  [ -e "$demo" ] || continue
  echo
  "$demo"
done
