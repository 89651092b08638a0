#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin on a port at another base, end to end: its own Xvfb, a port file at 0xE010
# shown as /dev/port; its command line's answers and refusals.
#
# Usage: run_other_port.sh QUORIN SIMPORT OUTPUT_DIR
# Exit 77: no Xvfb or namespaces.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 QUORIN SIMPORT OUTPUT_DIR" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init other-port "$1" "$2"
out=$3
require_environment xdotool import compare
mkdir -p "$out" || fail "cannot create $out"

# --- The command line: --help and --version answer, anything else is one line and status 2 ----
"$quorin" --help >"$work/help" 2>&1 || fail "quorin --help failed"
grep -q -- '--base 0xNNNN' "$work/help" || fail "quorin --help does not name --base"
"$quorin" --version >"$work/version" 2>&1 || fail "quorin --version failed"
grep -qx 'quorin [0-9.]*' "$work/version" || fail "quorin --version said: $(cat "$work/version")"
for args in "--bogus" "-platform offscreen" "--base 0x379" "--device /dev/lp0" "extra"; do
    status=0
    # shellcheck disable=SC2086  # the words, split on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY "$quorin" $args >"$work/refused.out" 2>"$work/refused.err" ||
        status=$?
    [ "$status" -eq 2 ] || fail "quorin $args: status $status, not 2"
    [ "$(wc -l <"$work/refused.err")" -eq 1 ] || fail "quorin $args: not one line: $(cat "$work/refused.err")"
    grep -q 'quorin --help' "$work/refused.err" || fail "quorin $args does not name quorin --help"
done
# An argument that would set the terminal's title is quoted with its control bytes shown.
env -u DISPLAY -u WAYLAND_DISPLAY "$quorin" $'--\e]0;owned\a' >/dev/null 2>"$work/refused.err"
{ grep -qF '\x1b]0;owned\x07' "$work/refused.err" && ! grep -q $'[\e\a]' "$work/refused.err"; } ||
    fail "quorin with an escape in its argument said: $(od -c "$work/refused.err" | head -3)"
note "--help, --version; six bad command lines refused with status 2 in one line"

# --- A window on the port at 0xE010: its status register 0xE011 reads 0x58 --------------------
start_xvfb
printf '\x58' | dd of="$port" bs=1 seek=$((0xE011)) conv=notrunc status=none || fail "no port file"
inner='set -eu
file=$1; shift
if [ ! -e /dev/port ]; then
    mount -t tmpfs -o mode=0755 quorin-e2e-dev /dev
    : >/dev/port
fi
mount --bind "$file" /dev/port
exec "$@"'
run=other-base
setsid "${namespace[@]}" sh -c "$inner" e2e-other "$port" "$quorin" --base 0xe010 \
    >"$work/$run.out" 2>"$work/$run.err" &
group_pid=$!
deadline=$((SECONDS + 30))
until window=$(visible '^quorin$') && [ -n "$window" ]; do
    alive "$group_pid" || fail "quorin --base 0xe010 ended without its window"
    ((SECONDS < deadline)) || fail "no window within 30 s"
    sleep 0.1
done
sleep 1
shoot "$window" "$out/monitor-base-0xe010.png"
[ ! -s "$work/$run.err" ] || fail "quorin --base 0xe010 said: $(cat "$work/$run.err")"
keys_to "$window" Escape
await_exit "$group_pid" 10 "quorin --base 0xe010 after Escape"
[ "$exit_status" -eq 0 ] || fail "quorin --base 0xe010 ended with status $exit_status"
note "quorin --base 0xe010 read a port file at 0xE011 and showed its window ($out/monitor-base-0xe010.png)"
