#!/bin/bash
# SPDX-License-Identifier: MIT
# Figures, not a test: ticks a second, the interval median and 99th percentile (from the test
# DLL's log of reads), and the CPU the program's process used, for quorin.exe, for the
# SetTimer(2 ms) reference and for quorin-watch.exe at 2 ms (with its own summary's samples a
# second), each left alone for SECONDS under Wine on the caller's display.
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

# The tick figures of a reads log, from its second second on.
figures() {
    local rate median p99
    read -r rate median p99 <<<"$(tick_figures "$1" 1)"
    echo "$rate ticks/s, median $median us, p99 $p99 us"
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
echo "quorin.exe: $(figures "$work/quorin.reads"), CPU $(cpu_share "$seconds" "$start" "$end")"

QUORIN_FAKE_PORT_LOG="$work/reference.reads" "${emulator[@]}" "$work/settimer_reference.exe" $((seconds + 2)) &
pid=$!
sleep 1
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
wait "$pid"
echo "SetTimer(2 ms) reference: $(figures "$work/reference.reads"), CPU $(cpu_share "$seconds" "$start" "$end")"

QUORIN_FAKE_PORT_LOG="$work/watch.reads" "${emulator[@]}" "$work/quorin-watch.exe" --period 2ms \
    --duration $((seconds + 2)) --format jsonl >"$work/watch.jsonl" 2>/dev/null &
pid=$!
sleep 1
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
wait "$pid"
told=$(tail -n 1 "$work/watch.jsonl" | grep -o '"samples_per_second":[0-9.]*' | cut -d: -f2)
echo "quorin-watch.exe --period 2ms: $(figures "$work/watch.reads"), its summary ${told:-?} samples/s, CPU $(cpu_share "$seconds" "$start" "$end")"
