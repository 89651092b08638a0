#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch's VCD record as the viewers read it, from real runs on the simulated port
# (scripts/demo's namespace): sigrok-cli (-I vcd) and GTKWave's vcd2fst then fst2vcd read back
# exactly the changes and the end that the record holds, and those are the changes of a text
# record made beside it from the same port; --levels inverts Busy's wire only; a pipe's reader
# sees each change at once; quorin-simport replays the VCD record as the same changes.
# Usage: vcd_viewers_test.sh DEMO WATCH SIMPORT
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DEMO WATCH SIMPORT" >&2; exit 2; }
demo=$1 watch=$2 simport=$3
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
    # sigrok-cli 0.7.2 puts its input's sample rate on a line of its own before the dump: one
    # sample a tick of 1 us.
    sigrok-cli -I vcd -i "$work/run.vcd" -O vcd 2>"$work/sigrok.err" |
        sed '1{/^META samplerate: 1000000$/d}' >"$work/sigrok.vcd" ||
        { fail "sigrok-cli refused the record: $(cat "$work/sigrok.err")"; return; }
    vcd2fst "$work/run.vcd" "$work/run.fst" >"$work/gtkwave.err" 2>&1 &&
        fst2vcd "$work/run.fst" >"$work/gtkwave.vcd" 2>>"$work/gtkwave.err" ||
        { fail "vcd2fst/fst2vcd refused the record: $(cat "$work/gtkwave.err")"; return; }
    python3 "$reader" compare "$work/run.vcd" "$work/sigrok.vcd" "$work/gtkwave.vcd" \
        --text "$work/run.txt" || failed=1
}
twin ""
twin --levels
# Busy's wire: the register bit's name without --levels, the line's with it.
grep -q ' pin11_Busy \$end' "$work/run.vcd" || fail "--levels: no pin11_Busy wire: $(head -12 "$work/run.vcd")"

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
python3 "$reader" compare "$work/run.vcd" --same-states "$work/replayed.vcd" || failed=1

[ "$failed" -eq 0 ] && echo "quorin-watch's VCD in sigrok-cli, GTKWave and replay: ok"
exit "$failed"
