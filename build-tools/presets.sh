# The presets this machine builds, in order. Sourced by build.sh and test.sh.
# shellcheck shell=bash
DELIVERABLE_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64)
TEST_PRESETS=(linux-x64 windows-x86 windows-x64 macos-x64 linux-sanitize linux-fuzz)

# configure_and_build PRESET: quiet unless something goes wrong.
configure_and_build() {
  local preset=$1 log
  log="build/$preset.log"
  mkdir -p build
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j"$(nproc)"; } >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "build of $preset failed; the whole log is $log" >&2
    return 1
  fi
  echo "built $preset"
}
