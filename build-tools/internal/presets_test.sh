#!/usr/bin/env bash
# The presets, on a copy of the tree with presets of a user's own beside
# CMakePresets.json (configured, never built): one that inherits linux-x64
# makes every target and test linux-x64 makes, and its test preset fails when
# no test runs; a target or an ON word of a library's CMakeLists.txt that no
# preset of CMakePresets.json builds stops the configure, which names it and
# every preset's target.
#   presets_test.sh ROOT
set -uo pipefail
cd "$1"
source build-tools/internal/script-lib.sh
source build-tools/internal/test-lib.sh

into_tree_copy
# Each preset is named after the target it builds.
mapfile -t targets < <(cmake --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ ${#targets[@]} -gt 1 ] || fail "cmake --list-presets named no presets: $(cmake --list-presets 2>&1)"
cat >CMakeUserPresets.json <<'EOF'
{
  "version": 6,
  "configurePresets": [
    {"name": "linux-x64-debug", "inherits": "linux-x64", "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug"}},
    {"name": "linux-x46", "inherits": "linux-x64", "cacheVariables": {"LULLWATCH_TARGET": "linux-x46"}}
  ],
  "testPresets": [
    {"name": "linux-x64-debug", "inherits": "linux-x64", "configurePreset": "linux-x64-debug"}
  ]
}
EOF
configure() { cmake --preset "$1" >"$work/$1.log" 2>&1; }
# made PRESET: the targets and tests of PRESET's configured tree, one a line.
made() {
  cmake --build "build/$1" --target help | sed -n 's/^\.\.\. //p' | sort
  ctest --test-dir "build/$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}
# named LOG WORD: the error of LOG names WORD, what stopped the configure,
# and the target of every preset.
named() {
  local target
  sed -n '/^CMake Error/,/^Call Stack/p' "$1" >"$1.error"
  said "$1.error" "'$2'" || { fail "the configure did not stop naming '$2': $(tail -n 20 "$1")"; return; }
  for target in "${targets[@]}"; do
    said "$1.error" " $target" || fail "the configure stopped by $2 did not name the target $target: $(cat "$1.error")"
  done
}

if configure linux-x64 && configure linux-x64-debug; then
  made linux-x64 >"$work/parent"
  made linux-x64-debug >"$work/inherits"
  grep -qE '^[a-z0-9]+\.test\.' "$work/parent" || fail "linux-x64 has no library's test (<library>.test.*): $(cat "$work/parent")"
  diff "$work/parent" "$work/inherits" >"$work/diff" ||
    fail "a preset that inherits linux-x64 makes other targets and tests than linux-x64 (< linux-x64, > it): $(head -n 20 "$work/diff")"
else
  fail "linux-x64 or a preset that inherits it did not configure: $(tail -n 20 "$work"/linux-x64*.log)"
fi
if ctest --preset linux-x64-debug -R '^no test has this name$' >"$work/ctest.log" 2>&1; then
  fail "a test preset that ran no test passed: $(cat "$work/ctest.log")"
else
  said "$work/ctest.log" "No tests were found" || fail "the test preset failed for another reason: $(cat "$work/ctest.log")"
fi

if configure linux-x46; then
  fail "a preset of target linux-x46 configured"
else
  named "$work/linux-x46.log" linux-x46
fi

# A misspelt word beside one that names this build's target.
mkdir -p "$PWD/jni/misspelt"
echo 'lullwatch_test(misspelt.test.never ON linux-x64 windwos COMMAND true)' >"$PWD/jni/misspelt/CMakeLists.txt"
if configure linux-x64; then
  fail "a library's ON list with the word windwos configured"
else
  named "$work/linux-x64.log" windwos
fi

[ "$failures" -eq 0 ] && echo "presets: one that inherits linux-x64 builds its target, a test preset that runs" \
  "nothing fails, an unknown target or ON word stops the configure naming it and the targets"
exit $((failures > 0))
