#!/bin/bash
# SPDX-License-Identifier: MIT
# Records made by quorin-watch.exe under Wine (run_watch.sh's, in RECORDS) replayed on Linux: the
# default build's quorin-simport plays each (text, csv, jsonl, vcd) onto a simulated port that the Linux
# quorin-watch watches (scripts/demo's namespace), which sees the same changes, each state
# lasting what it lasted in the record, within 20 ms.
#
# Usage: run_watch_replay.sh RECORDS DEMO LINUX_WATCH LINUX_SIMPORT WORK_DIR
# Skips (77), saying why, when the default build has not made the Linux tools or there is no
# mount namespace here.
set -u
if [ $# -ne 5 ]; then
    echo "usage: $0 RECORDS DEMO LINUX_WATCH LINUX_SIMPORT WORK_DIR" >&2
    exit 2
fi
records=$1 demo=$2 watch=$3 simport=$4 work=$5
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/windows/lib.sh
. "$here/lib.sh"
for tool in "$watch" "$simport"; do
    [ -x "$tool" ] || { echo "SKIP: $tool is not built (cmake --build --preset default)" >&2; exit 77; }
done
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here for the simulated port" >&2; exit 77; }
rm -rf "$work"
mkdir -p "$work" || exit 1
export TZ=UTC

for format in text csv jsonl vcd; do
    record=$records/record.$format
    [ -s "$record" ] || { fail "no $format record from quorin-watch.exe in $records"; continue; }
    "$simport" "$work/port" set 0x00
    (sleep 0.5 && "$simport" "$work/port" replay "$record" >"$work/$format.replay") &
    "$demo" --simport "$simport" --file "$work/port" --pattern 'set 0x00' "$watch" --period 1 \
        --count 3 --duration 10 --format jsonl >"$work/$format.watched" 2>"$work/$format.err"
    status=$?
    wait
    [ "$status" -eq 0 ] || { fail "$format: the Linux watch ended with $status: $(cat "$work/$format.err")"; continue; }
    result=$(python3 - "$record" "$work/$format.watched" "$here/../watch" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[3])
import vcd_changes
made, watched = sys.argv[1], sys.argv[2]
# The record's states as (ms since its first, register's five bits).
states = [(ns / 1e6, reg) for ns, reg in vcd_changes.read_states(made)]
seen = [l for l in map(json.loads, open(watched)) if l["kind"] == "change"]
want = ["0x%02X" % reg for _, reg in states[1:]]
got = [l["register"].upper().replace("0X", "0x") for l in seen]
bad = []
if got != want:
    bad.append("changes %s, not %s" % (got, want))
# Each state between two changes lasted what the record says.
for change, (before, _), (at, _) in zip(seen[1:], states[1:], states[2:]):
    if abs(change["previous_ms"] - (at - before)) > 20:
        bad.append("a state lasted %.1f ms, not %.1f" % (change["previous_ms"], at - before))
print("; ".join(bad) if bad else "ok: " + " ".join(got))
sys.exit(1 if bad else 0)
PY
    ) || fail "$format: $result"
    note "$format replayed on Linux: $result ($(cat "$work/$format.replay"))"
done

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
