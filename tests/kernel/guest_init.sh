#!/bin/busybox sh
# SPDX-License-Identifier: MIT
# shellcheck shell=dash
# The guest's /init: loads parport_pc with the interrupt the kernel's command line names
# (quorin.irq=7 or quorin.irq=none) and ppdev, runs quorin-watch through each of its ways while
# guest-port-driver makes states under it, counts strobes by interrupt, then powers off. Every
# line for the host starts with "quorin-guest"; check_guest_log.py on the host reads them.
#
# A new run is one more line below and one more row in check_guest_log.py's table.
/bin/busybox mkdir -p /proc /sys /dev /tmp /bin
/bin/busybox mount -t proc proc /proc
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
# quorin-watch looks for kernel lockdown there; the test's kernel has none.
mount -t securityfs securityfs /sys/kernel/security 2>/dev/null

say() { echo "quorin-guest - $*"; }
finish() {
    say end "$(cut -d' ' -f1 /proc/uptime)"
    poweroff -f
}
say boot "$(cut -d' ' -f1 /proc/uptime)"

irq=$(sed -n 's/.*quorin\.irq=\([^ ]*\).*/\1/p' /proc/cmdline)
for module in parport parport_pc ppdev; do
    # parport_pc at LPT1's address with the interrupt asked for.
    params=""
    [ "$module" = parport_pc ] && params="io=0x378 irq=$irq"
    # shellcheck disable=SC2086  # the parameters are words
    insmod "/modules/$module.ko" $params || { say error "insmod $module failed"; finish; }
done
# The interrupt the kernel gave the port: 7, or -1 for none.
say irq "$(cat /proc/sys/dev/parport/parport0/irq)"
# Group lp's node, as on Debian, for the run of a user without privilege.
if ! { chgrp 7 /dev/parport0 && chmod 0660 /dev/parport0; }; then say error "no /dev/parport0"; fi

run() {
    tag=$1 way=$2
    shift 2
    guest-port-driver drive "$tag" "$way" "/tmp/$tag.jsonl" "$@"
}
# Root finds /dev/port first; the driver claims the port through ppdev meanwhile.
run dev-port ppdev -- quorin-watch --format jsonl
# Without the node, root gets ioperm.
rm /dev/port
run ioperm outb -- quorin-watch --format jsonl
mknod -m 0600 /dev/port c 1 4
# quorin-watch holds the port through ppdev: the driver goes past it.
run ppdev-device outb -- quorin-watch --device /dev/parport0 --format jsonl
# A user of group lp, without privilege: LPT1's search ends at ppdev.
run ppdev-search outb 1000:7 -- quorin-watch --format jsonl

# quorin-watch holds the port while the driver strobes past it, each pulse too short to sample:
# with the interrupt its record counts every one, without it its header says Pin 10 is sampled
# only.
guest-port-driver pulse-under-watch pulses-under-watch 40 /tmp/pulses.jsonl -- \
    quorin-watch --device /dev/parport0 --format jsonl
# What a count after every read costs: the rate of PPRSTATUS alone and with PPCLRIRQ after each.
guest-port-driver time-counts read-cost 20000

guest-port-driver count-strobes interrupts-ppdev ppdev 50
guest-port-driver count-strobes interrupts-outb outb 50

# Fast mode's rate beside a bare loop's on each way: the driver reads the port back to back, then
# also reads the clock after each read, then quorin-watch --period 0 reads it as long, as root
# through /dev/port, started set-user-id through /dev/port, then ioperm, then ppdev. What a time
# stamp costs depends on the clock source.
say clocksource "$(cat /sys/devices/system/clocksource/clocksource0/current_clocksource)"
rate() {
    tag=$1 way=$2
    shift 2
    guest-port-driver read-rate "$tag" "$way" 1 "/tmp/$tag.jsonl" -- \
        quorin-watch --period 0 --duration 1 --format jsonl "$@"
}
rate rate-dev-port dev-port
# A set-user-id-root copy started by a user without privilege: its port reader process samples
# and streams what it saw through its pipe, under its seccomp filter, on this kernel.
cp /usr/bin/quorin-watch /tmp/quorin-watch-setuid && chmod 4755 /tmp/quorin-watch-setuid
guest-port-driver read-rate rate-setuid dev-port 1 /tmp/rate-setuid.jsonl 1000:1000 -- \
    /tmp/quorin-watch-setuid --period 0 --duration 1 --format jsonl
rm /dev/port
rate rate-ioperm outb
mknod -m 0600 /dev/port c 1 4
rate rate-ppdev ppdev --device /dev/parport0
finish
