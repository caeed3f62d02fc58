# The job of a serving x86 guest (its init runs this as /run/ctl/job.sh):
# mounts the host's shared folders at their host paths, starts Wine once,
# then runs every command that windows-x86.sh queues, several at a time, until the
# host asks it to stop. Runs under the guest's /bin/sh. The files it reads
# and writes in /run/ctl are described in ../../windows-x86.sh, which starts it.
ctl=/run/ctl
# The shares use the guest's page cache (cache=loose): without it, Wine maps
# parts of a program from 9p as zeros. Files written in the guest reach the
# host when the request syncs, before its status is written.
while read -r tag dir; do
  mkdir -p "$dir" &&
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose "$tag" "$dir" || exit 1
done <"$ctl/shares"

export WINEPREFIX=/root/.wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A persistent Wine server and one first program pay Wine's cold start once
# per boot rather than once per program.
wineserver -p || exit 1
wine cmd /c exit 0 || exit 1

mkdir -p "$ctl/queue" "$ctl/work" "$ctl/done"
nproc >"$ctl/cpus"
touch "$ctl/ready"

# A guest that nobody stops (its host side was killed) ends after a while
# idle: LULLWATCH_GUEST_IDLE seconds, set by the line the host put first.
idle_limit=$LULLWATCH_GUEST_IDLE
last=$(date +%s)
while [ ! -e "$ctl/stop" ]; do
  for request in "$ctl"/queue/*.sh; do
    [ -f "$request" ] || continue
    id=${request##*/}
    id=${id%.sh}
    mv "$request" "$ctl/work/$id.sh" || continue
    (
      sh "$ctl/work/$id.sh" >"$ctl/done/$id.out" 2>&1 </dev/null
      status=$?
      sync
      echo $status >"$ctl/done/$id.tmp"
      mv "$ctl/done/$id.tmp" "$ctl/done/$id.status"
      rm -f "$ctl/work/$id.sh"
    ) &
  done
  now=$(date +%s)
  set -- "$ctl"/work/*.sh
  [ -f "$1" ] && last=$now
  [ $((now - last)) -lt "$idle_limit" ] || { echo "x86 guest: idle for ${idle_limit}s, stopping"; break; }
  sleep 0.2
done
wait
wineserver -k
exit 0
