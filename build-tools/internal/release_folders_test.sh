#!/usr/bin/env bash
# The release needs every folder the presets mark for it (RELEASE_FOLDERS,
# from CMakePresets.json): on a copy of the tree whose dist/ records release
# files for all of them but one, release.sh stops before it makes an archive,
# naming the one that lacks, for each in turn.
#   release_folders_test.sh ROOT
set -uo pipefail
cd "$1"
source build-tools/internal/script-lib.sh
source build-tools/internal/test-lib.sh

into_tree_copy
for missing in "${RELEASE_FOLDERS[@]}"; do
  rm -rf dist
  for folder in "${RELEASE_FOLDERS[@]}"; do
    [ "$folder" = "$missing" ] || { mkdir -p "dist/release-files/$folder" && echo "file=x" >"dist/release-files/$folder/x.txt"; }
  done
  if build-tools/release.sh >"$work/release.log" 2>&1; then
    fail "release.sh made an archive without $missing/"
  elif ! said "$work/release.log" "nothing of $missing is built for the release"; then
    fail "release.sh did not stop for want of $missing/: $(tail -n 5 "$work/release.log")"
  fi
  [ ! -e dist/release ] || fail "release.sh began an archive without $missing/"
done

[ "$failures" -eq 0 ] && echo "release folders: release.sh stops without any of ${RELEASE_FOLDERS[*]}"
exit $((failures > 0))
