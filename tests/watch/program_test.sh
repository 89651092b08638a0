#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch itself on the simulated port (scripts/demo's namespace): a record replayed by
# quorin-simport comes back as the same changes at the same times, Ctrl-C and SIGTERM print the
# summary and end with 0, also while the output waits for its reader (then the summary goes to
# stderr, status 1), a non-blocking output is waited for, a run ends at its duration, a full disk
# is told, a closed pipe ends it quietly with 0, every bad argument is one line and status 2, the
# demo finds the programs where make demo builds them and keeps the simulator's lines out of a
# saved record, fast mode stopped for a while records the gap in every format, a record of each
# format replays as its states, a trigger keeps the windows around its firings, real-time
# priority is the sampler's alone and only when asked, and a set-user-id start refuses --base,
# --device and --realtime, records in fast mode what an ordinary start does, stops with its
# summary, and ends with status 1 and a line when its port reader process is killed.
# Usage: program_test.sh DEMO WATCH SIMPORT
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DEMO WATCH SIMPORT" >&2; exit 2; }
demo=$1 watch=$2 simport=$3
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-watch-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC
on_port() { "$demo" --simport "$simport" "$@"; }

# --- Every bad argument: one line on stderr, status 2, nothing on stdout -----------------------
while IFS='|' read -r args; do
    # shellcheck disable=SC2086  # the arguments are words on purpose
    out=$("$watch" $args 2>"$work/err"); status=$?
    [ "$status" -eq 2 ] || fail "'$args' gave status $status, not 2"
    [ -z "$out" ] || fail "'$args' wrote to stdout: $out"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args' did not write one line: $(cat "$work/err")"
    grep -q '^quorin-watch: ' "$work/err" || fail "'$args': $(cat "$work/err")"
done <<'ARGS'
--nonsense
--base 0x379
--base 0x10000
--base twelve
--period 1001
--period 2s
--period 0.5ms
--period 5min
--period 999ns
--period -1
--period 99999999999999999999999us
--count 0
--duration -1
--format yaml
--device /dev/null
--base 0xd010 --device /dev/parport0
--gap 1ms
--gap 4
--buffer 64
--buffer 1KiB
--cpu many
positional
ARGS
# An argument that would set the terminal's title is quoted with its control bytes shown.
"$watch" --format $'\e]0;owned\a\r' >/dev/null 2>"$work/err"
{ grep -qF "'\x1b]0;owned\x07\x0d'" "$work/err" && ! grep -q $'[\e\a\r]' "$work/err"; } ||
    fail "an escape in an argument: $(od -c "$work/err" | head -3)"
grep -q '^usage: quorin-watch' <<<"$("$watch" --help)" || fail "--help shows no usage"
# An answer that cannot be written (a full disk) says so: status 1 and the error, never silence.
if [ -w /dev/full ]; then
    for asked in --help --version; do
        status=0
        "$watch" "$asked" >/dev/full 2>"$work/full.err" || status=$?
        [ "$status" -eq 1 ] && grep -q "writing the output failed: No space left on device" "$work/full.err" ||
            fail "$asked into a full disk: status $status, said: $(cat "$work/full.err")"
    done
fi
"$watch" --version | grep -qE '^quorin-watch [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' ||
    fail "--version: $("$watch" --version)"

# --- A record replayed comes back as the same changes at the same times ------------------------
# Pulses of 3, 5 and 20 ms, each line once.
cat >"$work/record.jsonl" <<'REC'
{"kind":"header","program":"made by hand","period_ms":1}
{"kind":"state","seconds":10.000000,"register":"0x00"}
{"kind":"change","seconds":10.300000,"register":"0x40"}
{"kind":"change","seconds":10.303000,"register":"0x00"}
{"kind":"change","seconds":10.350000,"register":"0x80"}
{"kind":"change","seconds":10.355000,"register":"0xA0"}
{"kind":"change","seconds":10.375000,"register":"0x18"}
{"kind":"change","seconds":10.400000,"register":"0x00"}
REC
# Timing is checked to 2 ms: a millisecond for sampling, one to spare. A busy machine can spend the
# spare on either side: the replay says how late its latest write came and the watch's summary how
# long its longest interval between samples was. A miss while those delays stayed within the spare
# is the watch's fault and fails at once; a miss on an attempt where they did not is tried again,
# up to three times. The last is judged against what its delays allow: each edge is seen at most
# the replay's lateness and the longest interval after its time, so a state's length is off by
# their sum at most; a state shorter than that may be missed.
replay_once() {
    "$simport" "$work/port" set 0x00
    (sleep 0.3 && "$simport" "$work/port" replay "$work/record.jsonl" >"$work/replay.out") &
    on_port --file "$work/port" --pattern 'set 0x00' "$watch" --period 1 --count 6 --duration 3 \
        --format jsonl >"$work/watched.jsonl" 2>"$work/watch.err"
    local status=$?
    wait
    [ "$status" -eq 0 ] || { fail "the watch ended with $status: $(cat "$work/watch.err")"; return 1; }
    grep -q '"kind":"header".*"via":"/dev/port","period_ms":1' "$work/watched.jsonl" ||
        { fail "no header naming /dev/port and 1 ms: $(head -1 "$work/watched.jsonl")"; return 1; }
    python3 - "$work/watched.jsonl" "$work/replay.out" "$1" <<'PY'
import json, re, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
told = re.search(r"^replayed 7 of 7 steps; the latest write came ([0-9.]+) ms after its time$",
                 open(sys.argv[2]).read(), re.M)
last_try = sys.argv[3] == "last"
changes = [l for l in lines if l["kind"] == "change"]
summary = lines[-1]
want = [("0x40", [10], 300.0), ("0x00", [10], 3.0), ("0x80", [11], 47.0),
        ("0xA0", [12], 5.0), ("0x18", [11, 12, 13, 15], 20.0), ("0x00", [13, 15], 25.0)]
bad, timed = [], []   # timed: (what, measured, wanted)
if not told:
    bad.append("the replay did not say how late it came: %r" % open(sys.argv[2]).read())
shape = []   # what a state missed changes
if [c["register"] for c in changes] != [w[0] for w in want]:
    shape.append("registers %s" % [c["register"] for c in changes])
for c, (reg, changed, lasted) in zip(changes, want):
    if c["changed"] != changed:
        shape.append("%s changed %s, not %s" % (reg, c["changed"], changed))
    if lasted < 100:
        timed.append(("before %s the state lasted" % reg, c["previous_ms"], lasted))
if summary["kind"] != "summary":
    bad.append("no summary at the end")
else:
    timed.append(("pin 10's shortest high is", summary["lines"]["10"]["shortest_high_ms"], 3.0))
    # Busy low while bit 7 was set: 25 ms.
    timed.append(("pin 11's shortest low is", summary["lines"]["11"]["shortest_low_ms"], 25.0))
# Within 2 ms of the record; more than a millisecond of delays leaves no spare (see above).
replay_late = float(told.group(1)) if told else 0.0
# How much later than its period the watch's longest interval between samples came.
watch_late = max(0.0, summary.get("interval_max_us", 0.0) / 1000 - 1) \
    if summary["kind"] == "summary" else 0.0
allowed = 2.0
if told and replay_late + watch_late > 1.0 and last_try:
    allowed = replay_late + watch_late + 1.0
    if shape and allowed >= min(w[2] for w in want):
        print("note: a state as short as the delays (%.3f ms) may go unseen: %s"
              % (allowed, "; ".join(shape)), file=sys.stderr)
        shape, timed = [], []
bad += shape
missed = ["%s %s ms, not %.1f" % (what, "none" if got is None else "%.3f" % got, wanted)
          for what, got, wanted in timed if got is None or abs(got - wanted) > allowed]
delays = "the replay's latest write %.3f ms late, the watch's longest interval %.3f ms more" % (
    replay_late, watch_late)
if (bad or missed) and told and replay_late + watch_late > 1.0 and not last_try:
    print("note: replayed record missed (%s) with %s; trying again"
          % ("; ".join(bad + missed), delays), file=sys.stderr)
    sys.exit(3)
for b in bad + missed:
    print("FAIL: replayed record: %s (%s)" % (b, delays), file=sys.stderr)
sys.exit(1 if bad or missed else 0)
PY
}
for attempt in first second last; do
    replay_once "$attempt"; status=$?
    [ "$status" -eq 3 ] || break
done
[ "$status" -eq 0 ] || failed=1

# --- Every format replays: each record of a walk drives a watch of its replay -------------------
# The walk (steps of 40 ms) watched in the four formats at once; each record replayed onto a port
# that a fifth watch records: the record's states, spaced as in the record (vcd_changes.py).
"$demo" --simport "$simport" --pattern 'walk 40' "$(command -v bash)" -c '
    for format in text csv jsonl vcd; do
        "$1" --format $format --count 5 >"$2/walk.$format" 2>"$2/walk.$format.err" &
    done
    wait' formats "$watch" "$work" 2>"$work/formats.err" || fail "the walk in four formats: $(cat "$work/formats.err")"
mv "$work/walk.text" "$work/walk.txt"
for record in walk.txt walk.csv walk.jsonl walk.vcd; do
    "$simport" "$work/formats-port" set 0x00
    on_port --file "$work/formats-port" --pattern 'set 0x00' "$watch" --format vcd --count 6 \
        --duration 10 >"$work/replayed.vcd" 2>"$work/replayed.err" &
    watching=$!
    # The replay begins once the watch has taken its state at start.
    for _ in $(seq 100); do
        grep -q '^\$end$' "$work/replayed.vcd" 2>/dev/null && break
        sleep 0.05
    done
    "$simport" "$work/formats-port" replay "$work/$record" >"$work/replay.out" 2>&1 ||
        fail "replay refused $record: $(cat "$work/replay.out")"
    wait "$watching" || fail "the watch of $record replayed: $(cat "$work/replayed.err")"
    python3 "$(dirname "$0")/vcd_changes.py" compare "$work/$record" --same-states \
        "$work/replayed.vcd" --replay-said "$work/replay.out" || fail "$record replayed (above)"
done

# --- SIGINT and SIGTERM: the summary, then status 0 ---------------------------------------------
# Job control, so that the background job does not start with SIGINT ignored.
set -m
for signal in INT TERM; do
    "$simport" "$work/port" set 0x58
    # The demo itself, not a subshell around it, leads the job.
    "$demo" --simport "$simport" --file "$work/port" --pattern 'set 0x58' "$watch" \
        >"$work/sig.out" 2>&1 &
    pid=$!
    sleep 1
    kill -"$signal" -- -"$pid"  # the whole job, as a terminal's Ctrl-C does
    wait "$pid"; status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal ended it with $status"
    grep -q '^# summary: .* samples' "$work/sig.out" || fail "no summary after SIG$signal: $(cat "$work/sig.out")"
    # A tick every 2 ms over the seconds the summary names (start-up took the rest of the second);
    # a busy machine that woke the watch a tick late or more (its largest interval says so)
    # leaves fewer.
    seconds=$(sed -n 's/^# summary: \([0-9.]*\) s, .*/\1/p' "$work/sig.out")
    samples=$(sed -n 's/^# summary: [0-9.]* s, \([0-9]*\) samples .*/\1/p' "$work/sig.out")
    largest=$(sed -En 's/^# from sample to sample: .* largest ([0-9.]+ [um]s);.*/\1/p' "$work/sig.out")
    awk -v s="${seconds:-0}" -v n="${samples:-0}" -v largest="${largest:-0 ms}" \
        'BEGIN { split(largest, l, " "); late = l[2] == "ms" && l[1] >= 4
                 exit !(s > 0.1 && n >= s * 500 * (late ? 0.2 : 0.8)) }' ||
        fail "SIG$signal: ${samples:-no} samples in ${seconds:-no} s (largest interval ${largest:-none})"
    grep -q '0x58   1  0  0  1  1  (at start)' "$work/sig.out" || fail "no state at start: $(cat "$work/sig.out")"
done
set +m

# --- A stop request while the output's reader has stopped reading; a non-blocking output; a ------
# --- reader that never reads; a buffer that fills ------------------------------------------------
for args in "stop TERM text" "stop INT jsonl" "nonblocking" "duration" "overflow"; do
    # shellcheck disable=SC2086  # the words on purpose
    python3 "$(dirname "$0")/slow_reader.py" "$demo" "$simport" "$watch" "$work/slow-port" $args ||
        failed=1
done

# --- A run ends at its duration, between two ticks when the duration falls there ----------------
# The summary's time is the clock's at the end; from the header's start to the exit, the run ends
# well before the next tick would have come (the bound leaves half a second for a busy machine).
while read -r duration period samples before; do
    on_port --pattern 'set 0x58' "$watch" --format jsonl --duration "$duration" --period "$period" \
        >"$work/timed.jsonl" 2>"$work/timed.err" || fail "--duration $duration: $(cat "$work/timed.err")"
    python3 - "$work/timed.jsonl" "$duration" "$samples" "$before" "$(date +%s.%N)" <<'PY' || failed=1
import datetime, json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
duration, samples, before, ended = float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
summary = lines[-1]
started = datetime.datetime.fromisoformat(lines[0]["started"]).timestamp()
bad = []
if summary.get("kind") != "summary":
    bad.append("no summary")
elif not duration <= summary["seconds"] < before:
    bad.append("the summary says %.6f s" % summary["seconds"])
elif summary["samples"] != samples and summary["interval_max_us"] < 1.5e6:
    bad.append("%d samples, not %d" % (summary["samples"], samples))
if ended - started >= before:
    bad.append("it ran %.3f s from its start" % (ended - started))
for b in bad:
    print("FAIL: --duration %s: %s" % (sys.argv[2], b), file=sys.stderr)
sys.exit(1 if bad else 0)
PY
done <<'RUNS'
0.5 1000 1 1.0
1.25 1000 2 2.0
RUNS

# --- Fast mode stopped for a while (SIGSTOP, SIGCONT): the gap is recorded in every format ------
# As fast as the port answers, the whole job stopped 0.4 s after the header: one interval of at
# least the 0.3 s it stood still, recorded in place as a gap, counted in the summary, and the
# record still replays.
set -m
for format in text csv jsonl; do
    rm -f "$work/fast.out"  # its header, when it comes, says the watch has begun
    "$demo" --simport "$simport" --file "$work/fast-port" --pattern 'set 0x58' "$watch" \
        --period 0 --duration 1.5 --format "$format" >"$work/fast.out" 2>"$work/fast.err" &
    pid=$!
    for _ in $(seq 100); do [ -s "$work/fast.out" ] && break; sleep 0.05; done
    sleep 0.4
    kill -STOP -- -"$pid"
    sleep 0.3
    kill -CONT -- -"$pid"
    wait "$pid"; status=$?
    [ "$status" -eq 0 ] || { fail "--period 0 --format $format: status $status: $(cat "$work/fast.err")"; continue; }
    python3 - "$format" "$work/fast.out" "$work/fast.err" <<'PY' || failed=1
import csv, json, re, sys
fmt, out, err = sys.argv[1], open(sys.argv[2]).read(), open(sys.argv[3]).read()
bad, gaps, summary_gaps, largest_s = [], [], None, None
if fmt == "text":
    if "sampled as fast as the port answers" not in out.splitlines()[0]:
        bad.append("the header: %r" % out.splitlines()[0])
    for m in re.finditer(r"^# gap: ([0-9.]+) ms without a sample from ([0-9.]+) s to ([0-9.]+) s: "
                         r"changes inside it may be lost$", out, re.M):
        gaps.append((float(m.group(2)), float(m.group(3)), float(m.group(1)) / 1000))
    m = re.search(r"largest ([0-9.]+) (us|ms); ([0-9]+) gaps? ", out)
    if m:
        largest_s = float(m.group(1)) / (1e6 if m.group(2) == "us" else 1e3)
        summary_gaps = int(m.group(3))
elif fmt == "csv":
    if "sampled as fast as the port answers" not in err:
        bad.append("the note: %r" % err)
    for row in csv.DictReader(out.splitlines()):
        if row["kind"] == "gap":
            frm, to = float(row["previous_sample_seconds"]), float(row["seconds"])
            gaps.append((frm, to, to - frm))
    m = re.search(r"largest ([0-9.]+) (us|ms); ([0-9]+) gaps? ", err)
    if m:
        largest_s = float(m.group(1)) / (1e6 if m.group(2) == "us" else 1e3)
        summary_gaps = int(m.group(3))
else:
    lines = [json.loads(l) for l in out.splitlines()]
    if lines[0].get("period_ns") != 0:
        bad.append("the header: %r" % lines[0])
    for l in lines:
        if l["kind"] == "gap":
            gaps.append((l["previous_sample_seconds"], l["seconds"], l["gap_ms"] / 1000))
    if lines[-1]["kind"] == "summary":
        largest_s = lines[-1]["interval_max_us"] / 1e6
        summary_gaps = lines[-1]["gaps"]
long = [g for g in gaps if g[2] >= 0.29]
if len(long) != 1:
    bad.append("%d gaps of 0.3 s or more, not 1: %s" % (len(long), long))
elif abs(long[0][1] - long[0][0] - long[0][2]) > 2e-6:
    bad.append("the gap's length is not its window: %s" % (long[0],))
if summary_gaps != len(gaps):
    bad.append("the summary counts %s gaps, the record holds %d" % (summary_gaps, len(gaps)))
if largest_s is None or not long or abs(largest_s - long[0][2]) > 1e-3:
    bad.append("the summary's largest interval %s s, not the gap's" % largest_s)
for b in bad:
    print("FAIL: --period 0 --format %s stopped for 0.3 s: %s" % (fmt, b), file=sys.stderr)
sys.exit(1 if bad else 0)
PY
    "$simport" "$work/fast-replayed" replay "$work/fast.out" >/dev/null 2>"$work/replay.err" ||
        fail "replay refused a $format record with a gap: $(cat "$work/replay.err")"
done
set +m

# --- A trigger: only the windows around its firings, --trigger-once the first ----------------
# The walk raises pin 15 every 100 ms. Each window holds what came from 25 ms before a rise to
# 5 ms after, opened by its state and closed by its end; --trigger-once ends the run after the
# first, long before its duration.
for once in "" --trigger-once; do
    start=$(date +%s%N)
    # shellcheck disable=SC2086  # $once is one word or none
    on_port --pattern 'walk 20' "$watch" --format jsonl --duration 10 --trigger 15:rise \
        --before 25ms --after 5ms $once >"$work/windows.jsonl" 2>"$work/windows.err" &
    pid=$!
    [ -n "$once" ] || { sleep 0.6; kill -INT "$pid"; }
    wait "$pid" || fail "--trigger $once: status $?: $(cat "$work/windows.err")"
    took=$((($(date +%s%N) - start) / 1000000))
    [ -z "$once" ] || [ "$took" -lt 3000 ] || fail "--trigger-once ran $took ms"
    python3 - "$work/windows.jsonl" "$once" <<'PY' || failed=1
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
once = sys.argv[2] != ""
bad, windows, current = [], [], None
for line in lines:
    kind = line["kind"]
    if kind == "window":
        current = {"from": line["seconds"], "firings": [], "changes": []}
    elif kind == "trigger":
        current["firings"].append(line["seconds"])
        if (line["pin"], line["edge"], line["high"]) != (15, "rise", True):
            bad.append("a firing %r" % line)
    elif kind in ("state", "change") and current is not None:
        current["changes"].append(line["seconds"])
    elif kind == "window_end":
        current["to"] = line["seconds"]
        windows.append(current)
        current = None
    elif kind in ("state", "change"):
        bad.append("a %s outside every window at %s" % (kind, line["seconds"]))
summary = lines[-1]
for w in windows:
    # A window starts at the run's start at the earliest and ends at the run's end at the latest
    # (the stop may come within 5 ms of a firing on a busy machine).
    # Each time is rounded to the microsecond on its own, so two can differ by one more.
    if not w["firings"] or abs(w["from"] - max(0.0, w["firings"][0] - 0.025)) > 1.5e-6 or \
            abs(w["to"] - min(w["firings"][-1] + 0.005, summary["seconds"])) > 1.5e-6:
        bad.append("window %r" % w)
    if any(not w["from"] <= c <= w["to"] for c in w["changes"]) or w["firings"][-1] not in w["changes"]:
        bad.append("window %r holds changes outside it" % w)
if summary["kind"] != "summary" or summary["triggers"] != sum(len(w["firings"]) for w in windows):
    bad.append("the summary %r, %d windows" % (summary, len(windows)))
if (once and len(windows) != 1) or (not once and len(windows) < 4):
    bad.append("%d windows" % len(windows))
for b in bad:
    print("FAIL: --trigger%s: %s" % (" --trigger-once" if once else "", b), file=sys.stderr)
sys.exit(1 if bad else 0)
PY
    "$simport" --check "$work/windows-port" replay "$work/windows.jsonl" >/dev/null 2>"$work/replay.err" ||
        fail "replay refused a triggered record: $(cat "$work/replay.err")"
done

# --- Real-time priority only when asked: the sampler's thread alone, on the CPU asked for -------
# Each task's policy (field 41 of /proc/PID/task/TID/stat: 1 is SCHED_FIFO) and CPUs, read while
# the watch runs. Fast mode unasked takes none, even as root; asked (at 2 ms: a sampler that spins
# at SCHED_FIFO would own its CPU), the sampler's thread is given it where the user may have it,
# and one line says what it was given, or why not.
tasks() {
    local pid task
    for _ in $(seq 100); do
        pid=$(pgrep -n -f -- "$watch --duration 1.5") && [ -s "$work/rt.out" ] && break
        sleep 0.05
    done
    for task in /proc/"$pid"/task/*; do
        echo "$(awk '{ print $41 }' "$task/stat") $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' "$task/status")"
    done | sort
}
may_realtime=$( [ "$(id -u)" -eq 0 ] || [ "$(ulimit -r)" != 0 ] && echo yes)
for asked in "--period 0" "--period 2ms --realtime --cpu 0"; do
    # shellcheck disable=SC2086  # the words on purpose
    on_port --file "$work/rt-port" --pattern 'set 0x58' "$watch" --duration 1.5 $asked \
        >"$work/rt.out" 2>"$work/rt.err" &
    pid=$!
    seen=$(tasks)
    wait "$pid" || fail "$asked: status $?: $(cat "$work/rt.err")"
    fifo=$(echo "$seen" | grep -c '^1 ')
    case "$asked:$may_realtime" in
        *--realtime*:yes)
            [ "$fifo" -eq 1 ] && echo "$seen" | grep -qx '1 0' ||
                fail "$asked: the tasks' policies and CPUs: $seen"
            echo "$seen" | grep -q '^0 ' || fail "$asked: every task at real-time priority: $seen"
            grep -qx 'quorin-watch: the sampler runs at real-time priority 1 (SCHED_FIFO), on CPU 0' \
                "$work/rt.err" || fail "$asked said: $(cat "$work/rt.err")"
            ;;
        *--realtime*)
            [ "$fifo" -eq 0 ] || fail "$asked without the right: $seen"
            grep -q '^quorin-watch: --realtime: not permitted' "$work/rt.err" ||
                fail "$asked without the right said: $(cat "$work/rt.err")"
            ;;
        *)
            [ "$fifo" -eq 0 ] || fail "$asked took real-time priority unasked: $seen"
            [ ! -s "$work/rt.err" ] || fail "$asked said: $(cat "$work/rt.err")"
            ;;
    esac
done

# --- A full disk is told, whether the header or a later line finds it --------------------------
for format in text csv; do
    on_port --pattern 'set 0x58' "$watch" --format "$format" --duration 0.2 >/dev/full \
        2>"$work/full.err"; status=$?
    [ "$status" -eq 1 ] || fail "--format $format >/dev/full: status $status"
    [ "$(grep -c '^quorin-watch: writing the output failed: No space left on device$' "$work/full.err")" -eq 1 ] ||
        fail "--format $format >/dev/full said: $(cat "$work/full.err")"
done

# --- A closed pipe ends it quietly with 0: while lines come, and while none does ----------------
for pattern in 'walk 20' 'set 0x00'; do
    start=$(date +%s%N)
    on_port --pattern "$pattern" "$watch" 2>"$work/pipe.err" | head -n 4 >/dev/null
    status=${PIPESTATUS[0]}
    took=$((($(date +%s%N) - start) / 1000000))
    [ "$status" -eq 0 ] || fail "'$pattern' | head: status $status"
    [ "$took" -lt 5000 ] || fail "'$pattern' | head took $took ms"
    grep -v '^pin ' "$work/pipe.err" | grep -q . && fail "'$pattern' | head said: $(cat "$work/pipe.err")"
done

# --- The demo as make demo leaves it: programs found in build/demo, a record kept clean --------
# A tree of its own holding scripts/demo and, first, no build at all: the demo names make demo.
tree=$work/tree
mkdir -p "$tree/scripts"
cp "$demo" "$tree/scripts/demo"
"$tree/scripts/demo" --watch >/dev/null 2>"$work/unbuilt.err"; status=$?
[ "$status" -eq 1 ] || fail "the demo without a build: status $status"
grep -q 'build it first (make demo)' "$work/unbuilt.err" ||
    fail "the demo without a build said: $(cat "$work/unbuilt.err")"
# Then the programs where make demo builds them; the simulator's lines must stay off the record.
mkdir -p "$tree/build/demo/tools/watch" "$tree/build/demo/tools/simport"
ln -s "$watch" "$tree/build/demo/tools/watch/quorin-watch"
ln -s "$simport" "$tree/build/demo/tools/simport/quorin-simport"
"$tree/scripts/demo" --watch --pattern 'walk 20' -- --format jsonl --count 3 >"$work/rec.jsonl" \
    2>"$work/rec.err" || fail "the demo from build/demo: $(cat "$work/rec.err")"
python3 - "$work/rec.jsonl" <<'PY' || failed=1
import json, sys
kinds = []
for number, line in enumerate(open(sys.argv[1]).read().splitlines(), 1):
    try:
        kinds.append(json.loads(line)["kind"])
    except (ValueError, TypeError, KeyError):
        print("FAIL: the demo's record, line %d: %r" % (number, line), file=sys.stderr)
        sys.exit(1)
# A gap, which a loaded machine can cause, is no state of the lines.
if [k for k in kinds if k != "gap"] != ["header", "state", "change", "change", "change", "summary"]:
    print("FAIL: the demo's record holds %s" % kinds, file=sys.stderr)
    sys.exit(1)
PY
grep -q '^pin 10 high (status 0x40)$' "$work/rec.err" ||
    fail "the simulator's lines did not reach stderr: $(cat "$work/rec.err")"
"$simport" "$work/replayed-port" replay "$work/rec.jsonl" >/dev/null 2>"$work/replay.err" ||
    fail "replay refused the demo's record: $(cat "$work/replay.err")"

# --- Started set-user-id: --base and --device refused, LPT1 read -------------------------------
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    dir=$(mktemp -d /tmp/quorin-watch-suid.XXXXXX)
    cp "$watch" "$dir/quorin-watch" && chmod 4755 "$dir/quorin-watch" && chmod 755 "$dir"
    if setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$dir/quorin-watch" --version >/dev/null 2>&1; then
        for args in "--base 0xd010" "--device /dev/parport0" \
            "--realtime"; do
            # shellcheck disable=SC2086
            setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$dir/quorin-watch" $args \
                >/dev/null 2>"$work/suid.err"; status=$?
            [ "$status" -eq 2 ] || fail "set-user-id '$args': status $status"
            [ "$(wc -l <"$work/suid.err")" -eq 1 ] && grep -q 'not while running with elevated privilege' "$work/suid.err" ||
                fail "set-user-id '$args': $(cat "$work/suid.err")"
        done
        # LPT1 through the reader process, on the simulated port.
        "$simport" "$work/port" set 0x58
        on_port --file "$work/port" --pattern 'set 0x58' "$(command -v setpriv)" --reuid=nobody --regid=nogroup \
            --clear-groups -- "$dir/quorin-watch" --duration 0.3 >"$work/suid.out" 2>&1 ||
            fail "set-user-id LPT1: $(cat "$work/suid.out")"
        grep -q 'LPT1 status register 0x379 (base 0x378) via /dev/port' "$work/suid.out" ||
            fail "set-user-id LPT1: $(cat "$work/suid.out")"
        grep -q '0x58   1  0  0  1  1  (at start)' "$work/suid.out" || fail "set-user-id LPT1: $(cat "$work/suid.out")"

        # Fast mode, the port reader process sampling: the record of a square wave is the one an
        # ordinary start makes of it (every edge, nothing dropped), stopped by SIGINT to the whole
        # job as a terminal's Ctrl-C: the summary, status 0.
        set -m
        for start in suid plain; do
            launch=("$watch")
            [ "$start" = suid ] && launch=("$(command -v setpriv)" --reuid=nobody --regid=nogroup \
                --clear-groups -- "$dir/quorin-watch")
            rm -f "$work/$start-fast.jsonl"
            "$demo" --simport "$simport" --file "$work/square-port" --pattern 'alternate 2' "${launch[@]}" \
                --period 0 --duration 10 --format jsonl >"$work/$start-fast.jsonl" 2>"$work/$start-fast.err" &
            pid=$!
            for _ in $(seq 100); do [ -s "$work/$start-fast.jsonl" ] && break; sleep 0.05; done
            sleep 0.6
            kill -INT -- -"$pid"
            wait "$pid"; status=$?
            [ "$status" -eq 0 ] || fail "$start fast mode stopped by SIGINT: status $status: $(cat "$work/$start-fast.err")"
            python3 - "$start" "$work/$start-fast.jsonl" <<'PY' || failed=1
import json, sys
start, path = sys.argv[1], sys.argv[2]
records = [json.loads(line) for line in open(path)]
problems = []
kinds = [r["kind"] for r in records if r["kind"] != "gap"]  # a busy machine adds gaps
if kinds[:2] != ["header", "state"] or kinds[-1] != "summary" or set(kinds[2:-1]) != {"change"}:
    problems.append("its records are %s" % sorted(set(kinds)))
header, summary = records[0], records[-1]
if header.get("period_ns") != 0 or header.get("via") != "/dev/port":
    problems.append("its header: %s" % header)
values = [r["register"] for r in records if r["kind"] in ("state", "change")]
if any(a == b or {a, b} != {"0x00", "0xF8"} for a, b in zip(values, values[1:])):
    problems.append("its states do not alternate 0x00, 0xF8: %s" % values[:10])
edges = len(values) - 1
expected = summary.get("seconds", 0) * 500
if summary.get("changes") != edges or summary.get("changes_dropped") != 0 or edges < 0.9 * expected - 2:
    problems.append("%d edges recorded in %s s (%.0f driven): %s" % (edges, summary.get("seconds"), expected,
                                                                    {k: summary.get(k) for k in ("changes", "changes_dropped", "overflows")}))
for problem in problems:
    print("FAIL: a %s start in fast mode: %s" % (start, problem), file=sys.stderr)
sys.exit(1 if problems else 0)
PY
        done

        # SIGTERM to the watch alone reaches its reader: the summary, status 0. Then the port
        # reader killed mid-run: the watch ends with status 1 and one line that says how.
        for end in term kill; do
            "$demo" --simport "$simport" --file "$work/square-port" --pattern 'alternate 2' \
                "$(command -v setpriv)" --reuid=nobody --regid=nogroup --clear-groups -- "$dir/quorin-watch" \
                --period 0 --duration 20 --format jsonl >"$work/$end.jsonl" 2>"$work/$end.err" &
            pid=$!
            for _ in $(seq 100); do [ -s "$work/$end.jsonl" ] && break; sleep 0.05; done
            # The processes of this copy: the reader's parent is one too, the watch's is not.
            reader="" watching=""
            for task in /proc/[0-9]*; do
                [ "$(readlink "$task/exe" 2>/dev/null)" = "$dir/quorin-watch" ] || continue
                parent=$(awk '{ sub(/^.*\) /, ""); print $2 }' "$task/stat" 2>/dev/null)
                if [ "$(readlink "/proc/$parent/exe" 2>/dev/null)" = "$dir/quorin-watch" ]; then
                    reader=${task#/proc/}
                else
                    watching=${task#/proc/}
                fi
            done
            if [ -z "$reader" ] || [ -z "$watching" ]; then
                fail "set-user-id fast mode: no watch ($watching) or port reader process ($reader) found"
                kill -INT -- -"$pid"
                wait "$pid"
            elif [ "$end" = term ]; then
                kill -TERM "$watching"
                wait "$pid"; status=$?
                [ "$status" -eq 0 ] && tail -n 1 "$work/term.jsonl" | grep -q '^{"kind":"summary",' ||
                    fail "set-user-id fast mode, SIGTERM to the watch: status $status: $(cat "$work/term.err")"
            else
                kill -KILL "$reader"
                wait "$pid"; status=$?
                [ "$status" -eq 1 ] || fail "the port reader killed: status $status: $(cat "$work/kill.err")"
                [ "$(grep -c . "$work/kill.err")" -eq 1 ] &&
                    grep -q "^quorin-watch: /dev/port: the port reader process (pid $reader) has ended (killed by SIGKILL)" \
                        "$work/kill.err" || fail "the port reader killed: $(cat "$work/kill.err")"
            fi
        done
        set +m
    else
        echo "note: $dir is nosuid or nobody cannot run there; the set-user-id start is not tried" >&2
    fi
    rm -rf "$dir"
fi

[ "$failed" -eq 0 ] && echo "quorin-watch on the simulated port: ok"
exit "$failed"
