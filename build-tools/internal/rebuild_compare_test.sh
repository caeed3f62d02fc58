#!/usr/bin/env bash
# The comparison of the release archive with the one built elsewhere
# (rebuild-elsewhere.sh --compare), on tiny zips: the same bytes pass; an
# entry's content or only its time in the archive fails, and diffoscope's
# account names what differs inside.
#   rebuild_compare_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test-lib.sh"

# zip NAME CONTENT YEAR: an archive of lib/a.txt holding CONTENT, dated YEAR.
zip() {
  python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("lib/a.txt", (int(sys.argv[3]), 1, 1, 0, 0, 0)), sys.argv[2])' "$work/$1" "$2" "$3"
}
zip here.zip "hello" 2020
zip same.zip "hello" 2020
zip content.zip "hullo" 2020
zip time.zip "hello" 2021

# case: archive, expected status, what the report must say
for case in "same.zip:0:the same bytes" "content.zip:1:+hullo" "time.zip:1:21-Jan-01 00:00 lib/a.txt"; do
  IFS=: read -r there status says <<<"$case"
  "$here/rebuild-elsewhere.sh" --compare "$work/here.zip" "$work/$there" >"$work/out" 2>&1
  got=$?
  [ "$got" = "$status" ] || fail "$there: status $got, not $status: $(cat "$work/out")"
  grep -qF -- "$says" "$work/out" || fail "$there: the report does not say '$says': $(cat "$work/out")"
done

[ "$failures" -eq 0 ] && echo "rebuild compare: the bytes decide, diffoscope says where"
exit $((failures > 0))
