#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows build's tick benchmark: ticks a second, the interval median and 99th percentile
# (from the test DLL's log of reads), and the CPU the program's process used, for quorin.exe, for
# the SetTimer(2 ms) reference and for quorin-watch.exe at 2 ms (with its own summary's samples a
# second), each left alone for SECONDS under Wine on the caller's display; quorin.exe's ticks as a
# ratio to the reference's. Its target: quorin.exe ticks 475 times a second or more, 95 % of the
# 2 ms period's 500 (runs here give 493 to 503, a tick lost now and then when a wake-up comes a
# whole period late), on a machine that leaves it a processor. Exit status 1 when it is missed.
#
# Usage: measure_ticks.sh QUORIN_EXE REFERENCE_EXE WATCH_EXE PORT_DLL PROBE_EXE WORK_DIR SECONDS
#        EMULATOR...
set -u
quorin_exe=$(realpath "$1")
reference_exe=$(realpath "$2")
watch_exe=$(realpath "$3")
port_dll=$(realpath "$4")
probe_exe=$(realpath "$5")
work=$6
seconds=$7
shift 7
emulator=("$@")
# shellcheck source=tests/windows/lib.sh
. "$(dirname "$0")/lib.sh"
absolute_emulator
rm -rf "$work"
mkdir -p "$work" || exit 1
cp "$quorin_exe" "$reference_exe" "$watch_exe" "$port_dll" "$work/" || exit 1
echo 0x78 >"$work/port_byte.txt"

readonly target_rate=475

# The tick figures of a reads log, from its second second on: the rate in `rate`, all of them
# as words in `shown`.
figures() {
    local median p99
    read -r rate median p99 <<<"$(tick_figures "$1" 1)"
    shown="$rate ticks/s, median $median us, p99 $p99 us"
}

# CPU seconds (user + system) of the Linux process running a Windows program: the one started
# here, which Wine's loader becomes (a look by name could find another run's).
cpu_of() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat" \
        2>/dev/null || echo "?"
}

# The share of one CPU a process used over $1 seconds, from its CPU seconds $2 to $3.
cpu_share() { awk -v s="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.1f%%", (b - a) / s * 100 }'; }

cd "$work" || exit 1
QUORIN_FAKE_PORT_LOG="$work/quorin.reads" "${emulator[@]}" "$work/quorin.exe" &
pid=$!
"${emulator[@]}" "$probe_exe" wait quorin 60 || exit 1
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
"${emulator[@]}" "$probe_exe" keys quorin escape
wait "$pid"
figures "$work/quorin.reads"
quorin_rate=$rate
echo "quorin.exe: $shown, CPU $(cpu_share "$seconds" "$start" "$end")"

QUORIN_FAKE_PORT_LOG="$work/reference.reads" "${emulator[@]}" "$work/settimer_reference.exe" $((seconds + 2)) &
pid=$!
sleep 1
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
wait "$pid"
figures "$work/reference.reads"
reference_rate=$rate
echo "SetTimer(2 ms) reference: $shown, CPU $(cpu_share "$seconds" "$start" "$end")"

QUORIN_FAKE_PORT_LOG="$work/watch.reads" "${emulator[@]}" "$work/quorin-watch.exe" --period 2ms \
    --duration $((seconds + 2)) --format jsonl >"$work/watch.jsonl" 2>/dev/null &
pid=$!
sleep 1
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
wait "$pid"
told=$(tail -n 1 "$work/watch.jsonl" | grep -o '"samples_per_second":[0-9.]*' | cut -d: -f2)
figures "$work/watch.reads"
echo "quorin-watch.exe --period 2ms: $shown, its summary ${told:-?} samples/s, CPU $(cpu_share "$seconds" "$start" "$end")"

awk -v q="$quorin_rate" -v r="$reference_rate" 'BEGIN {
    if (r > 0) printf "quorin.exe ticks %.2f times as often as the SetTimer(2 ms) reference\n", q / r }'
if awk -v q="$quorin_rate" -v t="$target_rate" 'BEGIN { exit !(q >= t) }'; then
    echo "target: quorin.exe at $target_rate ticks a second or more: held ($quorin_rate)"
else
    echo "target: quorin.exe at $target_rate ticks a second or more: missed ($quorin_rate)"
    exit 1
fi
