#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin end to end: its own Xvfb, a simulated port shown as /dev/port, xdotool keys.
#
# Usage: run_e2e.sh QUORIN SIMPORT OUTPUT_DIR
# Reads the five boxes from screenshots, opens and closes the About box, closes the monitor with
# Escape and (in a second run) Alt+F4, checks the refusal without a port, prints the tick rate
# seen from outside, and leaves PNG screenshots in OUTPUT_DIR. Exit 77: no Xvfb or namespaces.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 QUORIN SIMPORT OUTPUT_DIR" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init e2e "$1" "$2"
out=$3

require_environment xdotool import compare identify setpriv setsid
mkdir -p "$out" || fail "cannot create $out"
rm -f "$out"/*.png
start_xvfb

report_tick_rate() {
    if ! command -v strace >/dev/null 2>&1; then
        note "tick rate: not measured (strace is not installed)"
        return
    fi
    local figures rate reads span
    figures=$(trace_ticks 5)
    if [ -z "$figures" ]; then
        note "tick rate: not measured (no reads traced)"
        [ -s "$work/ticks.trace" ] || note "strace: $(head -n 2 "$work/strace.err")"
        return
    fi
    read -r rate reads span <<<"$figures"
    note "tick rate: $rate ticks/s ($reads reads of 0x379 in $span s, traced)"
}

# --- Run 1: the boxes follow the register, the About box, Escape -------------------------------
start_quorin escape
take_references
cp "$work/ref-clear.png" "$out/monitor-0x00.png"
cp "$work/ref-set.png" "$out/monitor-0xF8.png"
for value in 0x40 0x80 0x78 0x07 0xF8; do expect_value "$value" "monitor-$value"; done

open_about
shoot "$about" "$out/about.png"
for value in 0x40 0x78; do expect_value "$value" "monitor-about-open-$value"; done
close_about_with Escape
note "About box: opened with Shift+F10, a; closed with Escape; the monitor stays"
expect_value 0xF8
close_monitor_with Escape

# --- Run 2: the tick rate from outside, Alt+F4 --------------------------------------------------
start_quorin alt-f4
report_tick_rate
close_monitor_with alt+F4

# --- No port: a namespace whose /dev is empty and which cannot gain CAP_SYS_RAWIO ---------------
# That refuses /dev/port, ppdev and ioperm whatever the host has. With a display quorin also shows
# the refusal in a message box, which it waits on; without one it only writes to stderr.
run=refused
refuse_inner='mount -t tmpfs -o mode=0755 quorin-e2e-empty /dev && exec "$@"'
refused_quorin=("${namespace[@]}" sh -c "$refuse_inner" e2e-refusal
    setpriv --bounding-set=-sys_rawio --inh-caps=-sys_rawio -- "$quorin")
setsid "${refused_quorin[@]}" >"$work/$run.out" 2>"$work/$run.err" &
group_pid=$!
deadline=$((SECONDS + 30))
until box=$(visible '^quorin cannot read the parallel port') && [ -n "$box" ]; do
    [ -z "$(visible '^quorin$')" ] || fail "quorin showed its monitor without a port"
    alive "$group_pid" || break
    ((SECONDS < deadline)) || fail "no refusal box within 30 s"
    sleep 0.1
done
[ -z "$(visible '^quorin$')" ] || fail "quorin showed its monitor without a port"
[ -n "$box" ] || fail "quorin without a port ended without its refusal box"
shoot "$box" "$out/refusal.png"
keys_to "$box" Return
await_exit "$group_pid" 10 "quorin without a port"
group_pid=""
[ "$exit_status" -eq 1 ] || fail "quorin without a port ended with status $exit_status, expected 1"
grep -q /dev/port "$work/$run.err" || fail "quorin's refusal on stderr does not name /dev/port"

setsid env -u DISPLAY "${refused_quorin[@]}" >"$work/$run.out" 2>"$work/$run.err" &
group_pid=$!
await_exit "$group_pid" 10 "quorin without a port and without a display"
group_pid=""
[ "$exit_status" -eq 1 ] || fail "without a port or display quorin ended with $exit_status, not 1"
grep -q /dev/port "$work/$run.err" || fail "quorin's refusal on stderr does not name /dev/port"
note "no port: status 1, /dev/port named on stderr, a refusal box only where there is a display"
run=""

note "PASS; screenshots in $out"
