#!/bin/bash
# SPDX-License-Identifier: MIT
# Packs the guest's initramfs: busybox, the /init script, the kernel's three parport modules
# (uncompressed: busybox's insmod reads plain .ko files), and the given programs in /usr/bin with
# every library ldd names for them, at the paths ldd gives.
# Usage: make_initramfs.sh OUTPUT.cpio.gz INIT MODULE_DIR BUSYBOX PROGRAM...
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 OUTPUT.cpio.gz INIT MODULE_DIR BUSYBOX PROGRAM..." >&2; exit 2; }
output=$1 init=$2 modules=$3 busybox=$4
shift 4
root=$(mktemp -d "${TMPDIR:-/tmp}/quorin-initramfs.XXXXXX")
trap 'rm -rf "$root"' EXIT
# The guest runs a program as a user without privilege too: the tree must be open to all.
chmod 0755 "$root"

# Each library a dynamic program needs, copied (links followed) to the path it is looked up at.
add_libraries() {
    local library
    # ldd prints "name => /path (address)" or "/path (address)"; a static program prints no path.
    for library in $(ldd "$1" 2>/dev/null | grep -o '/[^ ]*'); do
        [ -e "$root$library" ] && continue
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done
}

mkdir -p "$root/bin" "$root/usr/bin" "$root/modules"
cp -L "$busybox" "$root/bin/busybox"
add_libraries "$busybox"
cp "$init" "$root/init"
chmod 0755 "$root/init"
for program in "$@"; do
    cp -L "$program" "$root/usr/bin/"
    add_libraries "$program"
done
for module in parport parport_pc ppdev; do
    found=$(find "$modules" -name "$module.ko*" -print -quit)
    [ -n "$found" ] || { echo "$0: no $module.ko under $modules" >&2; exit 1; }
    case $found in
        *.ko) cp "$found" "$root/modules/$module.ko" ;;
        *.ko.xz) xz -dc "$found" >"$root/modules/$module.ko" ;;
        *.ko.zst) zstd -qdc "$found" >"$root/modules/$module.ko" ;;
        *.ko.gz) gzip -dc "$found" >"$root/modules/$module.ko" ;;
        *) echo "$0: $found: a module compression this script does not know" >&2; exit 1 ;;
    esac
done
(cd "$root" && find . -print0 | LC_ALL=C sort -z | cpio --quiet -o -0 -H newc -R 0:0) |
    gzip -1 >"$output.part"
mv "$output.part" "$output"
