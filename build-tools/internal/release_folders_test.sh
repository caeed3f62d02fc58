#!/usr/bin/env bash
# The release needs every folder the presets mark for it (RELEASE_FOLDERS,
# from CMakePresets.json): on a copy of the tree whose dist/ records release
# files for all of them but one, release.sh stops before it makes an archive,
# naming the one that lacks, for each in turn. And each JVM's folder of
# loader/platforms.tsv is one of them: with a JVM's folder dropped from the
# presets' "release" lists, what reads the table stops and names it.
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

jvm_folder=$(awk -F'\t' 'NR == 2 { print $3 }' loader/platforms.tsv)
python3 - "$jvm_folder" <<'EOF'
import json
import sys
with open("CMakePresets.json") as f:
    presets = json.load(f)
for preset in presets["configurePresets"]:
    release = preset.get("vendor", {}).get("lullwatch", {}).get("release")
    if release and sys.argv[1] in release:
        release.remove(sys.argv[1])
with open("CMakePresets.json", "w") as f:
    json.dump(presets, f, indent=2)
EOF
if python3 build-tools/internal/page-checks.py platforms . >"$work/platforms.log" 2>&1; then
  fail "the platforms' table passed with $jvm_folder/ no release folder"
elif ! said "$work/platforms.log" "loader/platforms.tsv names the folder $jvm_folder/, which no preset"; then
  fail "the platforms' table did not name $jvm_folder/ as no release folder: $(tail -n 5 "$work/platforms.log")"
fi

[ "$failures" -eq 0 ] && echo "release folders: release.sh stops without any of ${RELEASE_FOLDERS[*]}; loader/platforms.tsv's are among them"
exit $((failures > 0))
