#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch on Debian's own kernel under QEMU, with QEMU's emulated parallel port at 0x378 on
# interrupt 7 and parport_pc loaded with irq=IRQ (7 or none): boots the guest once, then checks
# on the host what it wrote to its console (check_guest_log.py). Uses KVM where it boots the
# guest, else TCG; QUORIN_KERNEL_ACCEL=kvm or tcg forces one. The console is kept in WORK.
# Exits 77 where QEMU, busybox or cpio is missing, QEMU cannot start a machine, or the kernel
# package cannot be fetched; each says so in one line.
# Usage: run_kernel_test.sh IRQ WATCH DRIVER WORK
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 IRQ WATCH DRIVER WORK" >&2; exit 2; }
irq=$1 watch=$2 driver=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
qemu="qemu-system-x86_64"
skip() { echo "SKIP: $*" >&2; exit 77; }
started=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) $1" | awk '{ printf "%.1f", $1 - $2 }'; }

installs="scripts/install-deps --tests installs"
command -v "$qemu" >/dev/null || skip "no $qemu ($installs qemu-system-x86)"
busybox=$(command -v busybox) || skip "no busybox ($installs busybox-static)"
command -v cpio >/dev/null || skip "no cpio ($installs it)"
[ "$(uname -m)" = x86_64 ] || skip "quorin-watch is built for $(uname -m); the guest is x86-64"
# A machine that cannot start QEMU at all is skipped; a command line of ours that QEMU refuses
# later is a failure.
qemu_said=$(echo quit |
    "$qemu" -nodefaults -machine pc -accel tcg -display none -S -monitor stdio 2>&1 >/dev/null) ||
    skip "$qemu cannot start a machine here: $(echo "$qemu_said" | head -n 1)"

mkdir -p "$work" || exit 1
kernel=$(bash "$here/fetch_kernel.sh" "$work/cache")
status=$?
[ "$status" -eq 0 ] || exit "$status"
bash "$here/make_initramfs.sh" "$work/initramfs-$irq.cpio.gz" "$here/guest_init.sh" \
    "$kernel/modules" "$busybox" "$watch" "$driver" || { echo "FAIL: no initramfs" >&2; exit 1; }

log=$work/console-$irq.log
booted() { grep -q '^quorin-guest - boot' "$log" 2>/dev/null; }
# Boots the guest with the given accelerator. 3: KVM brought it to no /init within 10 s, or
# QEMU ended before (some nested hypervisors offer /dev/kvm but cannot run a kernel); 1: QEMU
# failed, or the guest ran for 240 s without powering off.
boot() {
    local accel=$1 cpu=max
    [ "$accel" = kvm ] && cpu=host
    rm -f "$log"
    "$qemu" -nodefaults -machine pc -accel "$accel" -cpu "$cpu" -m 256M -smp 1 \
        -display none -monitor none -no-reboot -serial "file:$log" \
        -kernel "$kernel/boot/vmlinuz" -initrd "$work/initramfs-$irq.cpio.gz" \
        -append "console=ttyS0 panic=-1 quiet quorin.irq=$irq" \
        -chardev null,id=lpt -device isa-parallel,chardev=lpt,iobase=0x378,irq=7 \
        </dev/null 2>"$work/qemu-$irq.err" &
    local pid=$! since=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$accel" = kvm ] && [ $((SECONDS - since)) -ge 10 ] && ! booted; then
            kill "$pid"
            wait "$pid"
            return 3
        fi
        if [ $((SECONDS - since)) -ge 240 ]; then
            kill "$pid"
            wait "$pid"
            echo "FAIL: the guest ran for 240 s without powering off" >&2
            return 1
        fi
        sleep 0.1
    done
    wait "$pid" && return 0
    local status=$?
    [ "$accel" = kvm ] && ! booted && return 3
    echo "FAIL: $qemu ended with $status: $(head -n 3 "$work/qemu-$irq.err")" >&2
    return 1
}

accel=${QUORIN_KERNEL_ACCEL:-}
case $accel in
    kvm | tcg) ;;
    "") [ -r /dev/kvm ] && [ -w /dev/kvm ] && accel=kvm || accel=tcg ;;
    *) echo "$0: QUORIN_KERNEL_ACCEL is kvm or tcg, not $accel" >&2; exit 2 ;;
esac
boot_started=$(date +%s.%N)
boot "$accel"
status=$?
if [ "$status" -eq 3 ] && [ -z "${QUORIN_KERNEL_ACCEL:-}" ]; then
    echo "kernel: KVM brought the guest to no /init within 10 s; running it under TCG instead"
    accel=tcg
    boot_started=$(date +%s.%N)
    boot "$accel"
    status=$?
fi
if [ "$status" -eq 3 ]; then
    echo "FAIL: KVM brought the guest to no /init within 10 s" \
        "$(grep -v 'terminating on signal' "$work/qemu-$irq.err" | head -n 1)" >&2
    exit 1
fi
[ "$status" -eq 0 ] || { echo "console: $log" >&2; exit 1; }
echo "kernel: $(cat "$kernel/package") under $accel: QEMU ran $(elapsed "$boot_started") s," \
    "the whole test $(elapsed "$started") s"
python3 "$here/check_guest_log.py" "$log" "$irq" || { echo "console: $log" >&2; exit 1; }
