#!/usr/bin/env bash
# Builds every target and the Maven artifacts (dist/maven), then runs every
# test: native programs, JUnit on the real JVM, the Maven consumer of
# loader/consumer/ on the Windows JVMs, the Windows programs under Wine (the
# 32-bit ones in an emulated x86 guest; build-tools/runners/), the PE checks of the deliverables and
# the native tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the release archive (build-tools/release.sh), its check, and the same
# archive built again elsewhere (build-tools/internal/rebuild-elsewhere.sh).
# Build directories: $LULLWATCH_BUILD_DIR/<preset> (default build/<preset>).
set -uo pipefail
cd "$(dirname "$0")/.."
build-tools/bootstrap.sh || exit 1
source build-tools/internal/script-lib.sh || exit 1
jobs=$(lullwatch_jobs) || exit 1

passed=0 failed=0 status=0
# Every preset is built before any test runs: the Maven artifacts of the
# release's files (dist/maven, which the consumer's tests build against)
# need the presets of every platform.
built=()
for preset in "${TEST_PRESETS[@]}"; do
  if configure_and_build "$preset"; then
    built+=("$preset")
  else
    status=1
    failed=$((failed + 1))
  fi
done
if ! make_maven_repo; then
  echo "dist/maven: not made; the tests that build against it fail"
  status=1 failed=$((failed + 1))
fi
for preset in "${built[@]}"; do
  log="$(build_dir "$preset").ctest.log"
  ctest --preset "$preset" --test-dir "$(build_dir "$preset")" -j"$jobs" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  read -r p f < <(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" \
    | awk '{print $2 - $1, $1}')
  passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0}))
done

# The release archive of what was just built, made and checked; then made
# again from a copy of the tree built elsewhere, on one CPU, later: the same
# bytes both times (build-tools/internal/rebuild-elsewhere.sh).
echo
log="$(build_dir release).log"
if build-tools/release.sh >"$log" 2>&1; then
  tail -n 7 "$log"
  passed=$((passed + 1))
  elsewhere="$(build_dir elsewhere).log"
  if build-tools/internal/rebuild-elsewhere.sh >"$elsewhere" 2>&1; then
    tail -n 2 "$elsewhere"
    passed=$((passed + 1))
  else
    tail -n 40 "$elsewhere"
    echo "release archive: not the same bytes when built elsewhere; the whole log is $elsewhere"
    status=1 failed=$((failed + 1))
  fi
else
  tail -n 40 "$log"
  echo "release archive: failed; the whole log is $log"
  status=1 failed=$((failed + 1))
fi

echo
echo "tests: $passed passed, $failed failed"
exit $status
