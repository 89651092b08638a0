#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch.exe's capture under Wine, on the test port DLL: the sampler on its own thread goes
# on whatever its output does.
#
# Usage: run_watch_capture.sh WATCH_EXE PORT_DLL WORK_DIR EMULATOR...
# (Fast mode's rate beside a bare loop of Inp32 calls is a benchmark's: bench/windows/run-watch-fast.)
# 1. --duration 1 into a pipe nobody reads (the DLL turning the lines over every 10 us, so the
#    pipe is full within milliseconds), Ctrl-C 3 s after the start: the sampling ended at 1 s,
#    nothing was dropped (the writer kept the buffer ready while it waited), the summary is on
#    stderr with the changes that were not written, status 1; the changes read from the pipe
#    afterwards and those not written add up to every change seen.
# 2. The same without --duration, Ctrl-C 2.5 s in: the sampler ran until then, the same ending.
# 3. --realtime --cpu 0: one line says what the sampler was given; --cpu of a processor the
#    process may not run on is refused (status 2).
set -u
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/windows/lib.sh
. "$here/lib.sh"
watch_script_arguments "$@"

rm -rf "$work"
mkdir -p "$work" || exit 1
work=$(realpath "$work")
cp "$watch_exe" "$port_dll" "$work/" || exit 1
echo 0x58 >"$work/port_byte.txt"
cd "$work" || exit 1

# A JSON Lines summary.
summary_of() { grep -m 1 '"kind":"summary"' "$1"; }

# --- 1 and 2: a pipe nobody reads ---------------------------------------------------------------
# Starts the watch with `$@` writing into a pipe whose reader reads nothing until the watch has
# ended, sends it Ctrl-C (SIGINT, which Wine hands to the console's control handler) $stop_after
# seconds after its start, and waits for its end: its status in quorin_status, its stderr in
# $work/$run.err, what it wrote into the pipe in $work/$run.out.
blocked_run() {
    local run=$1 stop_after=$2
    shift 2
    local fifo="$work/$run.fifo"
    rm -f "$fifo"
    mkfifo "$fifo" || exit 1
    # Held open for reading (and writing, so that opening it does not wait), never read meanwhile.
    exec 3<>"$fifo"
    (QUORIN_FAKE_PORT_FLIP_US=10 exec "${emulator[@]}" "$work/quorin-watch.exe" "$@" \
        >"$fifo" 2>"$work/$run.err" 3>&-) &
    quorin_pid=$!
    sleep "$stop_after"
    # Wine's loader becomes the program in the process started here, named after it (cut to the
    # kernel's 15 characters); a look by name alone could find another test's.
    if [ "$(cat "/proc/$quorin_pid/comm" 2>/dev/null)" = quorin-watch.ex ]; then
        kill -INT "$quorin_pid"
    else
        fail "$run: the process started for quorin-watch.exe is not it (or ended early): $(cat "/proc/$quorin_pid/comm" 2>&1)"
    fi
    await_exit 10
    # What the pipe holds now is what the watch wrote.
    python3 -c '
import os, sys
os.set_blocking(3, False)
out = sys.stdout.buffer
while True:
    try:
        piece = os.read(3, 65536)
    except BlockingIOError:
        break
    out.write(piece)
' >"$work/$run.out"
    exec 3>&-
}

# Checks the ending of run $1, stopped while its output was not read, which sampled from 0 to
# about $2 s.
check_blocked() {
    local run=$1 sampled=$2
    [ "$quorin_status" -eq 1 ] || fail "$run: exit status $quorin_status, not 1: $(head -n 3 "$work/$run.err")"
    local told
    told=$(grep -m 1 '^quorin-watch: stopped while standard output was not being read: ' "$work/$run.err")
    [ -n "$told" ] || fail "$run: no line on the changes not written: $(head -n 3 "$work/$run.err")"
    local summary
    summary=$(summary_of "$work/$run.err")
    [ -n "$summary" ] || {
        fail "$run: no summary on stderr"
        return
    }
    python3 - "$summary" "$told" "$work/$run.out" "$sampled" "$run" <<'PY' || fail "$run: see above"
import json, re, sys
summary = json.loads(sys.argv[1])
told, written_path, sampled, run = sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5]
bad = []
waiting = int(re.search(r"read: (\d+) changes? w", told).group(1))
if waiting != summary["changes_waiting"]:
    bad.append("the line says %d not written, the summary %d" % (waiting, summary["changes_waiting"]))
# Whole lines only reached the pipe: a piece of the record is written whole or not at all.
text = open(written_path, "rb").read().decode()
if text and not text.endswith("\n"):
    bad.append("the pipe holds half a line at its end")
written = sum(1 for line in text.splitlines() if json.loads(line)["kind"] == "change")
if written + waiting != summary["changes"] - summary["changes_dropped"]:
    bad.append("%d changes written and %d not written, of %d seen and %d dropped"
               % (written, waiting, summary["changes"], summary["changes_dropped"]))
if summary["overflows"] != 0:
    bad.append("%d overflows: the buffer was not kept ready while the output waited"
               % summary["overflows"])
# The sampler's time: --duration kept, or sampling went on until the stop.
if not sampled - 0.6 <= summary["seconds"] <= sampled + 0.1:
    bad.append("the sampler ran %.6f s, not about %.1f s" % (summary["seconds"], sampled))
if waiting == 0 or summary["samples"] < 10000:
    bad.append("%d samples, %d changes not written: the output was never blocked"
               % (summary["samples"], waiting))
for line in bad:
    print("%s: %s" % (run, line), file=sys.stderr)
print("%s: %.6f s sampled, %d samples, %d changes seen, %d written, %d not written"
      % (run, summary["seconds"], summary["samples"], summary["changes"], written, waiting))
sys.exit(1 if bad else 0)
PY
}

blocked_run duration 3 --period 0 --duration 1 --format jsonl
check_blocked duration 1
blocked_run stopped 2.5 --period 0 --format jsonl
check_blocked stopped 2.5

# --- 3: --realtime and --cpu --------------------------------------------------------------------
"${emulator[@]}" "$work/quorin-watch.exe" --realtime --cpu 0 --duration 0.3 >"$work/realtime.out" \
    2>"$work/realtime.err"
status=$?
[ "$status" -eq 0 ] || fail "--realtime --cpu 0: exit status $status: $(head -n 3 "$work/realtime.err")"
grep -qx 'quorin-watch: the sampler runs at time-critical priority (THREAD_PRIORITY_TIME_CRITICAL), on CPU 0.\?' \
    "$work/realtime.err" || fail "--realtime --cpu 0: $(head -n 3 "$work/realtime.err")"
"${emulator[@]}" "$work/quorin-watch.exe" --cpu 31 --duration 0.3 >"$work/cpu.out" 2>"$work/cpu.err"
status=$?
[ "$status" -eq 2 ] && grep -q '^quorin-watch: --cpu 31: not one of the processors' "$work/cpu.err" ||
    fail "--cpu 31 (Wine gives this process $(nproc) or fewer): status $status: $(head -n 3 "$work/cpu.err")"
note "--realtime --cpu 0: $(grep -m 1 '^quorin-watch: the sampler' "$work/realtime.err")"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
