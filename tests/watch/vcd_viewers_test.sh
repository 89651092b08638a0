#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch's VCD record as the viewers read it, from real runs on the simulated port
# (scripts/demo's namespace): sigrok-cli (-I vcd) and GTKWave's vcd2fst then fst2vcd read back
# exactly the changes and the end that the record holds, and those are the changes of a text
# record made beside it from the same port; --levels inverts Busy's wire only; records with gaps
# (a watch stopped by SIGSTOP, in fast mode too, before any change) and with Pin 10 pulses counted
# by interrupt (RECORD_WRITER's scripted run, as no simulated port has an interrupt) are read
# whole, their marks (gap, overflow, pin10_counted, a trigger's window and firings) with them; a
# pipe's reader sees each change at once; quorin-simport replays the VCD record, and the viewers'
# own VCDs of it, as the same changes.
# Usage: vcd_viewers_test.sh DEMO WATCH SIMPORT RECORD_WRITER
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 DEMO WATCH SIMPORT RECORD_WRITER" >&2; exit 2; }
demo=$1 watch=$2 simport=$3 record_writer=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here" >&2; exit 77; }
for tool in sigrok-cli vcd2fst fst2vcd; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/install-deps --tests installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-vcd-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC
reader=$(dirname "$0")/vcd_changes.py

# --- One walk watched twice at once: a VCD record and a text record --------------------------
# Each state of the walk lasts 50 ms, far longer than the 2 ms between samples, so both watches
# see the same states; their samples are not the same instants, so the times agree to a few ms.
# Written through $pipe so that the two start within a millisecond of each other.
twin() {
    local levels=$1
    "$demo" --simport "$simport" --pattern 'walk 50' "$(command -v bash)" -c '
        "$1" --format vcd --count 12 $2 >"$3/run.vcd" & vcd=$!
        "$1" --format text --count 12 $2 >"$3/run.txt"; text=$?
        wait $vcd && exit $text' twin "$watch" "$levels" "$work" 2>"$work/twin.err" ||
        { fail "the twin watch ${levels:-without --levels}: $(cat "$work/twin.err")"; return; }
    viewers "$work/run.vcd" --text "$work/run.txt"
}

# viewers RECORD [compare's options]: sigrok-cli and vcd2fst/fst2vcd read RECORD as the same
# changes, marks and end as the record holds; their VCDs are RECORD.sigrok and RECORD.gtkwave.
viewers() {
    local record=$1
    shift
    # sigrok-cli 0.7.2 puts its input's sample rate on a line of its own before the dump: one
    # sample a tick (1 us, or 1 ns in fast mode). Kept in RECORD.sigrok, which replay reads.
    sigrok-cli -I vcd -i "$record" -O vcd >"$record.sigrok" 2>"$work/sigrok.err" ||
        { fail "sigrok-cli refused $record: $(cat "$work/sigrok.err")"; return; }
    sed '1{/^META samplerate: 1000*$/d}' "$record.sigrok" >"$work/sigrok.vcd"
    vcd2fst "$record" "$work/run.fst" >"$work/gtkwave.err" 2>&1 &&
        fst2vcd "$work/run.fst" >"$record.gtkwave" 2>>"$work/gtkwave.err" ||
        { fail "vcd2fst/fst2vcd refused $record: $(cat "$work/gtkwave.err")"; return; }
    python3 "$reader" compare "$record" "$work/sigrok.vcd" "$record.gtkwave" "$@" || failed=1
}

# marks RECORD WANT: how often each mark rises in RECORD ("gap 2 overflow 0 pin10_counted 0 ..."),
# checked against WANT, a regular expression.
marks() {
    local got
    got=$(python3 "$reader" marks "$1") || { failed=1; return; }
    [[ $got =~ ^$2$ ]] || fail "$1: marks rise $got, not $2"
}
twin ""
twin --levels
# Busy's wire: the register bit's name without --levels, the line's with it.
grep -q ' pin11_Busy \$end' "$work/run.vcd" || fail "--levels: no pin11_Busy wire: $(head -12 "$work/run.vcd")"

# --- Gaps: a watch stopped twice by SIGSTOP -------------------------------------------------
# Each stop outlasts the 8 ms threshold by far. After them the port changes (a walk goes on
# changing meanwhile too, so that a change is seen late, at the sample that ends a gap). In fast
# mode (ticks of 1 ns, which sigrok-cli makes a billion samples a second of) the port is still
# until then, so that the gaps come before any change, and the run short, so that sigrok-cli's
# reading stays a few seconds.
# stopped NAME PATTERN WATCH-ARGS...
stopped() {
    local name=$1 pattern=$2
    shift 2
    "$simport" "$work/stopped-port" set 0x00
    "$demo" --simport "$simport" --file "$work/stopped-port" --pattern "$pattern" \
        "$(command -v bash)" -c '
        out=$1 simport=$2 port=$3; shift 3
        "$@" >"$out" & watching=$!
        until grep -q "^\$end$" "$out" 2>/dev/null; do sleep 0.01; done
        for _ in 1 2; do
            sleep 0.05; kill -STOP $watching; sleep 0.1; kill -CONT $watching
        done
        "$simport" "$port" set 0xC8 >/dev/null
        wait $watching' stopped "$work/$name" "$simport" "$work/stopped-port" "$watch" \
        --format vcd "$@" 2>"$work/stopped.err" ||
        { fail "the stopped watch $*: $(cat "$work/stopped.err")"; return; }
    viewers "$work/$name"
    # Two stops at least: a loaded machine stalls a fast watch more often.
    marks "$work/$name" "gap ([2-9]|[1-9][0-9]+) overflow 0 pin10_counted 0 window 0 trigger 0"
}
stopped stopped.vcd 'walk 50' --count 8
stopped fast.vcd 'set 0x00' --period 0 --levels --duration 0.45

# --- Every kind of line: the scripted run with gaps and counted pulses -----------------------
for levels in "" --levels; do
    "$record_writer" vcd $levels >"$work/scripted.vcd" || fail "record_writer vcd $levels"
    viewers "$work/scripted.vcd"
    marks "$work/scripted.vcd" "gap 2 overflow 0 pin10_counted 2 window 0 trigger 0"
    # quorin-simport reads it, and the viewers' VCDs of it (sigrok-cli's with its META line), as
    # the same five states: the counted pulses are not replayed.
    for record in "$work/scripted.vcd" "$work/scripted.vcd.sigrok" "$work/scripted.vcd.gtkwave"; do
        "$simport" --check "$work/scripted-port" replay "$record" >"$work/check.out" 2>&1 ||
            fail "replay refused ${record##*/} $levels: $(cat "$work/check.out")"
        "$simport" "$work/scripted-port" replay "$record" >"$work/replay.out" 2>&1 &&
            grep -q "^replayed 5 of 5 steps" "$work/replay.out" ||
            fail "replay of ${record##*/} $levels: $(cat "$work/replay.out")"
    done
done

# --- A trigger's windows: the viewers read the windows and their marks ------------------------
# The walk raises pin 15 every 100 ms: three windows of 25 ms before to 5 ms after each rise.
"$demo" --simport "$simport" --pattern 'walk 20' "$watch" --format vcd --duration 0.35 \
    --trigger 15:rise --before 25ms --after 5ms >"$work/windows.vcd" 2>"$work/windows.err" ||
    fail "the triggered watch: $(cat "$work/windows.err")"
viewers "$work/windows.vcd"
# 0.35 s holds three rises or four, as the walk stands at the start.
marks "$work/windows.vcd" "gap [0-9]+ overflow 0 pin10_counted 0 window [34] trigger [34]"
"$simport" --check "$work/windows-port" replay "$work/windows.vcd" >"$work/check.out" 2>&1 ||
    fail "replay refused the triggered record: $(cat "$work/check.out")"

# --- A pipe's reader sees a change at once ---------------------------------------------------
# The port is still, then changes once; the reader must see that change's stamp and value while
# the watch goes on running (a record held back in a buffer would come only at its end).
"$simport" "$work/port" set 0x00
(sleep 1 && "$simport" "$work/port" set 0x40) &
"$demo" --simport "$simport" --file "$work/port" --pattern 'set 0x00' "$watch" --format vcd \
    --duration 20 2>"$work/live.err" | python3 "$reader" first-change >"$work/live.out"
wait
grep -q '^1!$' "$work/live.out" || fail "a pipe's reader: $(cat "$work/live.out" "$work/live.err")"

# --- quorin-simport replays a VCD record: the same changes at the same times ------------------
# The walk's record above (with --levels, so Busy is read back through its level) drives the
# port that a third watch records, without --levels.
"$simport" "$work/replay-port" set 0x00
"$demo" --simport "$simport" --file "$work/replay-port" --pattern 'set 0x00' "$watch" \
    --format vcd --count 13 --duration 10 >"$work/replayed.vcd" 2>"$work/replayed.err" &
watching=$!
# The replay begins once the watch has taken its state at start.
for _ in $(seq 100); do
    grep -q '^\$end$' "$work/replayed.vcd" 2>/dev/null && break
    sleep 0.1
done
"$simport" "$work/replay-port" replay "$work/run.vcd" >"$work/replay.out" ||
    fail "replay refused the VCD record: $(cat "$work/replay.out")"
wait "$watching" || fail "the watch of the replay: $(cat "$work/replayed.err")"
python3 "$reader" compare "$work/run.vcd" --same-states "$work/replayed.vcd" \
    --replay-said "$work/replay.out" || failed=1

[ "$failed" -eq 0 ] && echo "quorin-watch's VCD in sigrok-cli, GTKWave and replay: ok"
exit "$failed"
