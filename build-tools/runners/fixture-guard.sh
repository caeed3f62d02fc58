# Sourced by the runners whose fixture keeps a server up between programs:
# windows-x64.sh (a Wine prefix's server) and windows-jvm.sh (its Xvfb).
#
# A fixture belongs to the run that set it up: the process that ran
# `RUNNER --up` (CTest, or by hand a shell), or LULLWATCH_FIXTURE_OWNER when one
# runner sets up another's. For as long as that run lasts, a guard process
# holds a lock on the fixture's record file (the run and the guard, by pid).
# So a second run in the same build tree neither sets the fixture up again
# (its --up refuses, saying whose it is) nor stops it (its --down leaves it).
# The guard stops the fixture itself, with the runner's --down as its run,
# when the run ends without a --down (CTest killed or interrupted) or after
# LULLWATCH_FIXTURE_LIFETIME seconds, whichever comes first.
#
# A runner takes the lock on fd 9 (fixture_claim), starts its servers with fd 9
# closed (a server that kept it would hold the lock for good), and then hands
# the lock to a guard (fixture_guard) or, on --down, lets it go (fixture_release).

fixture_owner=${LULLWATCH_FIXTURE_OWNER:-$PPID}
fixture_lifetime=${LULLWATCH_FIXTURE_LIFETIME:-7200}

# fixture_claim RECORD WHAT: takes the lock of the fixture whose record is
# RECORD on fd 9. It is free, or this run's own (whose guard then lets go), or
# a run that has ended holds it (whose guard stops the fixture first: waited
# for). Fails, saying so, when a run that still lasts holds it.
fixture_claim() {
  local record=$1 what=$2 owner guard
  # The guard's own --down: fd 9 is the guard's lock.
  [ "${lullwatch_fixture_held:-}" = "$record" ] && return 0
  exec 9>>"$record" || return
  flock -n 9 && return 0
  read -r owner guard <"$record" || true
  if [ "${owner:-}" != "$fixture_owner" ] && [ -d "/proc/${owner:-0}" ]; then
    echo "${0##*/}: $what belongs to another run, pid $owner ($(ps -o args= -p "$owner" | cut -c1-100)), and stops with it" >&2
    exec 9>&-
    return 1
  fi
  if [ "${owner:-}" = "$fixture_owner" ] && fixture_is_guard "${guard:-0}" "$record"; then
    kill "$guard" 2>/dev/null
  fi
  flock -w 60 9 && return 0
  echo "${0##*/}: $what: the guard of run ${owner:-?} kept it for 60 s" >&2
  exec 9>&-
  return 1
}

# fixture_is_guard PID RECORD: whether PID is the guard of RECORD (a pid in a
# record may have gone to another process since).
fixture_is_guard() {
  local words
  words=$({ tr '\0' '\n' <"/proc/$1/cmdline"; } 2>/dev/null) || return 1
  grep -qxF fixture-guard <<<"$words" && grep -qxF "$2" <<<"$words"
}

# fixture_guard RECORD DOWN-COMMAND...: hands the lock on fd 9 to a guard of
# its own session (out of reach of a terminal's Ctrl-C and of CTest's kill of
# the test), which runs DOWN-COMMAND when the run ends or its lifetime is up.
fixture_guard() {
  local record=$1
  shift
  # shellcheck disable=SC2016 # the guard's own script
  setsid bash -c '
    record=$1 owner=$2 lifetime=$3
    shift 3
    trap "kill \$waiter 2>/dev/null; exit 0" TERM
    timeout "$lifetime" tail --pid="$owner" -f /dev/null 9>&- &
    waiter=$!
    wait "$waiter"
    LULLWATCH_FIXTURE_OWNER=$owner lullwatch_fixture_held=$record "$@"' \
    fixture-guard "$record" "$fixture_owner" "$fixture_lifetime" "$@" </dev/null >/dev/null 2>&1 &
  echo "$fixture_owner $!" >"$record"
  exec 9>&-
}

# fixture_release RECORD: lets the lock go after --down (a guard that is still
# there has already let go, or is this --down's own).
fixture_release() {
  { : >"$1"; } 2>/dev/null
  exec 9>&-
}

# fixture_held RECORD: whether a run holds the fixture.
fixture_held() {
  [ -e "$1" ] && ! flock -n "$1" true
}
