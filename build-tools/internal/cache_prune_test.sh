#!/usr/bin/env bash
# The caches of systems built from Debian's packages (debian-build.sh: the
# arm64 Wine roots, the x86 guest's images), on a scratch cache whose path
# holds a space: the prune removes exactly the systems unused for a week,
# whatever their paths, and a user waits for a prune under way rather than
# take, or mark ready again, a system it is removing; a new system replaces
# what a prune cut short left.
#   cache_prune_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/debian-build.sh"
source "$here/test-lib.sh"

# "$work/build cache" split at its space would name "$work/build" and "cache".
cache="$work/build cache"
mkdir -p "$cache/old one/root" "$cache/recent/root" "$work/build/keep" "$work/cache/keep" "$cache/unready"
touch "$cache/recent/ready" "$cache/old one/ready"
touch -d '10 days ago' "$cache/old one/ready"
prune_unused "$cache"
[ ! -e "$cache/old one" ] || fail "a system unused for ten days was kept"
[ -e "$cache/recent/ready" ] || fail "a system used today was removed"
[ -e "$cache/unready" ] || fail "a system being built (not ready) was removed"
[ -e "$work/build/keep" ] && [ -e "$work/cache/keep" ] || fail "the prune removed folders outside the cache"

# A prune under way (holding the lock, the ready mark gone, the folder not
# yet): a user that comes meanwhile waits, then finds no ready system, and
# leaves no ready mark behind.
mkdir -p "$cache/going/root"
touch "$cache/going/ready"
( exec 9>"$cache/.lock"; flock 9; rm "$cache/going/ready"; sleep 2; rm -rf "$cache/going" ) &
sleep 0.5
if cached_ready "$cache/going"; then
  fail "a system being pruned was taken as ready"
fi
wait
[ ! -e "$cache/going" ] || fail "a user marked a system being pruned: $(ls -A "$cache/going")"
cached_ready "$cache/recent" || fail "a ready system was not taken"

# A build that ends where a prune was cut short (its ready mark gone, part
# of the system left): the new system takes the folder's place, not a place
# inside it.
mkdir -p "$cache/cut/root/old" "$cache/cut.building/root/new"
cache_install "$cache/cut.building" "$cache/cut"
[ -e "$cache/cut/root/new" ] && [ ! -e "$cache/cut/root/old" ] && [ ! -e "$cache/cut/cut.building" ] \
  || fail "a new system was put inside what a prune cut short left: $(cd "$cache/cut" && find . | head)"

[ "$failures" -eq 0 ] && echo "cache prune: all cases as expected"
exit $((failures > 0))
