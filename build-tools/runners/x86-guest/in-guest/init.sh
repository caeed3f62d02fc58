#!/bin/sh
# PID 1 of the x86 test guest. Mounts what any job needs, runs the job that
# the host left in the control share (job.sh), records its exit status there
# and powers the machine off. What a job does lives in the host's tree, so
# changing it does not rebuild the image.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
HOME=/root
export PATH HOME
# The initrd hands over /dev, /sys and /proc mounted, or not.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /run/ctl
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 ctl /run/ctl; then
  sh /run/ctl/job.sh </dev/null >/run/ctl/job.log 2>&1
  echo $? >/run/ctl/job.status
else
  echo "x86 guest: the control share did not mount" >/dev/console
fi
sync
mount -o remount,ro / 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 30
