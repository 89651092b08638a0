#!/bin/bash
# SPDX-License-Identifier: MIT
# Debian's own kernel for the guest, fetched once: the package linux-image-amd64 depends on,
# downloaded with apt-get download and unpacked with dpkg-deb -x; its image and the three
# parport modules are kept in CACHE, and later runs take them from there without asking apt
# (delete CACHE to fetch the current one). Prints the kept tree's path: boot/vmlinuz and
# modules/. Where the package cannot be fetched it says why in one line and exits 77.
# Usage: fetch_kernel.sh CACHE
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 CACHE" >&2; exit 2; }
cache=$1
kept=$cache/kernel
skip() { echo "SKIP: cannot fetch Debian's kernel: $*" >&2; exit 77; }

mkdir -p "$cache" || exit 1
# The tests of both interrupt settings start together: one fetches, the other waits for it.
exec 9>"$cache/.lock"
flock 9
if [ -f "$kept/package" ]; then
    echo "$kept"
    exit 0
fi

for tool in apt-cache apt-get dpkg-deb; do
    command -v "$tool" >/dev/null || skip "no $tool here (not a Debian system?)"
done
package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^ <>]*\)$/\1/p' | head -n 1)
[ -n "$package" ] ||
    skip "apt knows no package linux-image-amd64 or what it depends on (apt-get update first?)"

work=$(mktemp -d "$cache/fetch.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get download "$package") >"$work/apt.log" 2>&1; then
    skip "apt-get download $package failed: $(grep -E '^(E|Err):' "$work/apt.log" | head -n 1)"
fi
deb=$(find "$work" -maxdepth 1 -name '*.deb' -print -quit)
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x $deb failed" >&2; exit 1; }

mkdir -p "$work/kept/boot" "$work/kept/modules"
image=$(find "$work/root/boot" -name 'vmlinuz-*' -print -quit)
[ -n "$image" ] || { echo "FAIL: $package holds no boot/vmlinuz-*" >&2; exit 1; }
cp "$image" "$work/kept/boot/vmlinuz"
for module in parport parport_pc ppdev; do
    found=$(find "$work/root/lib/modules" "$work/root/usr/lib/modules" -name "$module.ko*" \
        -print -quit 2>/dev/null)
    [ -n "$found" ] || { echo "FAIL: $package holds no $module.ko" >&2; exit 1; }
    cp "$found" "$work/kept/modules/"
done
# shellcheck disable=SC2016  # dpkg-deb's own fields
dpkg-deb --show --showformat='${Package} ${Version}' "$deb" >"$work/kept/package"
rm -rf "$kept"
mv "$work/kept" "$kept"
echo "$kept"
