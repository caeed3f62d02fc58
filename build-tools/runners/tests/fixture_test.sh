#!/usr/bin/env bash
# The Windows JVM runner's fixture (an Xvfb and a Wine prefix's server), set
# up in a folder of its own, with a new prefix and an empty HOME:
#   - a stale pid file that names some other live process: it survives --up
#     and --down;
#   - the folder and the screen file are the user's only, and a client
#     without the cookie is refused;
#   - a second run neither sets it up again nor stops it;
#   - when the run ends without --down (an interrupted CTest), nothing of the
#     fixture is left: no guard, Xvfb, Wine server or Wine process;
#   - making the prefix writes nothing into HOME.
# A run is a pid (LULLWATCH_FIXTURE_OWNER), here a sleep of the test's own.
#   fixture_test.sh FOLDER RUNNER
set -uo pipefail
dir=$1 runner=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

command -v xdpyinfo >/dev/null || { echo "no xdpyinfo (x11-utils): build-tools/bootstrap.sh installs it"; exit 1; }
rm -rf "$dir"
mkdir -p "$dir/home" "$dir/xvfb"
xvfb=$dir/xvfb prefix=$dir/prefix
# as RUN ARG...: the runner, for the run whose pid is RUN.
as() {
  local owner=$1
  shift
  env HOME="$dir/home" WINEPREFIX="$prefix" LULLWATCH_XVFB="$xvfb" WINE_RUN_STOP=0 \
    LULLWATCH_FIXTURE_OWNER="$owner" "$runner" "$@"
}
# What the fixture started: every process has the prefix in its environment.
left() {
  local environ
  for environ in $(grep -lsxzF "WINEPREFIX=$prefix" /proc/[0-9]*/environ); do
    { tr '\0' ' ' <"${environ%/environ}/cmdline"; echo; } 2>/dev/null
  done
}
sleep 600 & bystander=$!
sleep 600 & run1=$!
sleep 600 & run2=$!
trap 'kill $bystander $run1 $run2 2>/dev/null; as $run1 --down >/dev/null 2>&1' EXIT

echo $bystander >"$xvfb/pid"
as $run1 --up || { fail "--up"; exit 1; }
[ -d /proc/$bystander ] && ok "--up left the process of a stale pid file" || fail "--up killed the process of a stale pid file"

modes=$(stat -c '%a %n' "$xvfb" "$xvfb/Xvfb_screen0" "$xvfb/auth")
if [ "$(cut -d' ' -f1 <<<"$modes" | xargs)" = "700 600 600" ]; then
  ok "the folder, the screen file and the cookie are the user's only"
else
  fail "modes: $modes"
fi

display=$(cat "$xvfb/display")
if DISPLAY=$display XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1; then
  fail "a client without the cookie got in"
elif ! DISPLAY=$display XAUTHORITY=$xvfb/auth xdpyinfo >/dev/null; then
  fail "a client with the cookie was refused"
else
  ok "a client without the cookie is refused, one with it gets in"
fi

if second=$(as $run2 --up 2>&1); then
  fail "a second run's --up set the fixture up again: $second"
elif grep -q "belongs to another run, pid $run1" <<<"$second"; then
  ok "a second run's --up refuses: $second"
else
  fail "a second run's --up failed otherwise: $second"
fi
as $run2 --down
if DISPLAY=$display XAUTHORITY=$xvfb/auth xdpyinfo >/dev/null 2>&1 && grep -q wineserver <<<"$(left)"; then
  ok "a second run's --down left the X server and the Wine server"
else
  fail "a second run's --down stopped the fixture: $(left)"
fi

[ -z "$(find "$dir/home" -mindepth 1)" ] && ok "making the prefix wrote nothing into HOME" ||
  fail "making the prefix wrote into HOME: $(find "$dir/home" -mindepth 1 | head)"

kill $run1
for _ in $(seq 300); do
  [ -n "$(left)" ] || break
  sleep 0.1
done
[ -z "$(left)" ] && ok "when its run ended, nothing of the fixture was left" ||
  fail "its run ended 30 s ago, and these are left: $(left)"

echo $bystander >"$xvfb/pid"
as $run2 --down
[ -d /proc/$bystander ] && ok "--down left the process of a stale pid file" || fail "--down killed the process of a stale pid file"

[ $failures -eq 0 ] || exit 1
rm -rf "$dir"
