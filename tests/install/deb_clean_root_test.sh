#!/bin/bash
# SPDX-License-Identifier: MIT
# The .deb on a clean system: mmdebstrap makes a minimal root of this machine's Debian release
# from its apt sources, apt installs the package there with its Depends alone (no Recommends),
# and the installed /usr/bin/quorin, run inside that root as an ordinary user, shows its window
# (of the class its desktop entry names) on an Xvfb display reading a simulated port, ends on
# Escape with status 0, and without a port refuses with status 1 and its message.
# Usage: deb_clean_root_test.sh DEB_DIR SOURCE_DIR SIMPORT. Exit 77: not root, or no Xvfb.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DEB_DIR SOURCE_DIR SIMPORT" >&2; exit 2; }
deb_dir=$1 source_dir=$2 simport=$3
# shellcheck source=test_lib.sh
. "$source_dir/tests/install/test_lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "mmdebstrap's chroot mode and chroot itself need root"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/install-deps)"
for tool in mmdebstrap xdotool unshare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
done
[ -x "$simport" ] || fail "$simport is not an executable"

version=$(rc_file_version)
deb_name=quorin_${version}_$(dpkg --print-architecture).deb
[ -f "$deb_dir/$deb_name" ] || fail "no $deb_dir/$deb_name"
. /etc/os-release
[ -n "${VERSION_CODENAME:-}" ] || fail "/etc/os-release names no release code name"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-clean-root.XXXXXX")
root=$work/root
xvfb_pid="" quorin_pid=""
stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
cleanup() {
    stop "$quorin_pid"
    stop "$xvfb_pid"
    # Every mount of this test lived in a private namespace; never delete through one anyway.
    if findmnt -rn -o TARGET | grep -q "^$work"; then
        echo "leaving $work: something is still mounted under it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

# --- The clean root, with the package installed by apt ---
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to build the root from"
note "making a minimal $VERSION_CODENAME root and installing $deb_name with apt"
unshare --mount --propagation private -- mmdebstrap --variant=apt \
    --aptopt='APT::Install-Recommends "false"' \
    --customize-hook="copy-in $deb_dir/$deb_name /tmp" \
    --customize-hook="chroot \"\$1\" apt-get install -y -q /tmp/$deb_name" \
    --customize-hook="chroot \"\$1\" rm /tmp/$deb_name" \
    "$VERSION_CODENAME" "$root" "${sources[@]}" </dev/null >"$work/mmdebstrap.log" 2>&1 ||
    fail "mmdebstrap or apt failed; the end of its log:"$'\n'"$(tail -n 25 "$work/mmdebstrap.log")"
installed=$(chroot "$root" dpkg-query -W -f='${Version} ${Status}' quorin) ||
    fail "quorin is not installed in the root"
[ "$installed" = "$version install ok installed" ] || fail "quorin in the root: $installed"

# Runs the root's quorin as user nobody with a clean environment (plus "$@"), /proc mounted in
# a private namespace: nothing of this machine's own installation is in reach.
# Becomes that program (exec): call it in the background or in a subshell.
run_in_root() {
    exec unshare --mount --propagation private -- sh -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        exec chroot "$root" setpriv --reuid=65534 --regid=65534 --clear-groups \
            env -i PATH=/usr/bin:/bin HOME=/tmp "$@" /usr/bin/quorin' sh "$root" "$@"
}

# --- It starts: the window on a simulated port ---
"$simport" "$root/dev/port" set 0x58 >/dev/null || fail "quorin-simport could not write the port"
chmod 0644 "$root/dev/port"
install -d -m 0700 -o 65534 -g 65534 "$root/run/quorin-test"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do grep -q '[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
grep -q '[0-9]' "$work/display" || fail "Xvfb named no display: $(cat "$work/xvfb.log")"
display=:$(head -n 1 "$work/display")
# The abstract X socket needs no path inside the root.
run_in_root "DISPLAY=$display" XDG_RUNTIME_DIR=/run/quorin-test QT_QPA_PLATFORM=xcb \
    >"$work/quorin.out" 2>"$work/quorin.err" &
quorin_pid=$!
window=""
for _ in $(seq 300); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^quorin$' 2>/dev/null) && break
    kill -0 "$quorin_pid" 2>/dev/null || fail "quorin ended without a window: $(cat "$work/quorin.err")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window \"quorin\" within 30 s: $(cat "$work/quorin.err")"
pid=$(DISPLAY=$display xdotool getwindowpid "$window") || fail "the window names no process"
[ "$(readlink "/proc/$pid/root")" = "$root" ] || fail "the window's process does not run in the root"
[ "$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")" = 65534 ] || fail "quorin does not run as nobody"
# Docks and task bars tie the window to its desktop entry through the window's class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root"/usr/share/applications/*.desktop)
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
[ "$(DISPLAY=$display xdotool search --class "^$wm_class\$" 2>/dev/null)" = "$window" ] ||
    fail "the window's class is not the desktop entry's StartupWMClass $wm_class"
DISPLAY=$display timeout 20 xdotool windowfocus --sync "$window" key Escape ||
    fail "xdotool could not press Escape in the window"
status=0
timeout 20 tail --pid="$quorin_pid" -f /dev/null || fail "quorin did not end on Escape"
wait "$quorin_pid" || status=$?
quorin_pid=""
[ "$status" -eq 0 ] || fail "quorin ended with status $status: $(cat "$work/quorin.err")"
note "the packaged quorin showed its window in a clean $VERSION_CODENAME root and ended on Escape"

# --- Without a port: the refusal ---
rm "$root/dev/port"
status=0
(run_in_root) >"$work/refusal.out" 2>"$work/refusal.err" || status=$?
[ "$status" -eq 1 ] || fail "without a port quorin ended with status $status, not 1"
grep -q "cannot read the parallel port's status register" "$work/refusal.err" ||
    fail "without a port quorin said: $(cat "$work/refusal.err")"
note "without a port it refused with status 1: ok"
