#!/bin/bash
# SPDX-License-Identifier: MIT
# The README's tour on the simulated port, as scripts/demo runs it: a record replayed through the
# demo is seen whole from its first change, quorin-simport's short Pin 10 pulses are seen by
# quorin-watch's fast mode at their width and period (those it misses, inside its gaps), --window
# shows the window beside the watch and closes it with the watch, and the build tree's bin/ runs
# the programs by name and lets man find their pages.
# Usage: demo_tour_test.sh DEMO WATCH SIMPORT BUILD_DIR
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 DEMO WATCH SIMPORT BUILD_DIR" >&2; exit 2; }
demo=$1 watch=$2 simport=$3 build_dir=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-tour-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC
on_port() { "$demo" --simport "$simport" "$@"; }

# --- A record replayed through the demo is seen from its start ---------------------------------
# The replay starts with the watch, which takes some milliseconds to start: the demo has the
# replay wait for the watch's reads, so its first changes, 20 ms apart, are not lost.
on_port --watch --pattern 'walk 20' "$watch" --format jsonl --count 20 >"$work/walk.jsonl" \
    2>"$work/walk.err" || fail "the walk's record: $(cat "$work/walk.err")"
on_port --watch --pattern "replay $work/walk.jsonl" "$watch" --format jsonl --count 20 \
    --duration 5 >"$work/replayed.jsonl" 2>"$work/replayed.err" ||
    fail "the replay's watch: $(cat "$work/replayed.err")"
python3 - "$work/walk.jsonl" "$work/replayed.jsonl" <<'PY' || failed=1
import json, sys
def states(path):
    return [l["register"] for l in map(json.loads, open(path)) if l["kind"] in ("state", "change")]
walked, replayed = states(sys.argv[1]), states(sys.argv[2])
if len(walked) != 21 or replayed != walked:
    print("FAIL: the replay through the demo saw %s, the record holds %s" % (replayed, walked),
          file=sys.stderr)
    sys.exit(1)
PY

# --- Pulses of 20 us every 10 ms, seen by fast mode --------------------------------------------
# Where two CPUs are allowed, the sampler's thread has one (--cpu) and quorin-simport another: a
# sampler that shares its CPU with the pulses' writer is away while that spins through each pulse,
# and sees none (it records each as a gap, as it should).
read -ra cpus <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
pin_sampler=() pulser=$simport
if [ "${#cpus[@]}" -ge 2 ]; then
    pin_sampler=(--cpu "${cpus[0]}") pulser=$work/simport-on-cpu
    printf '#!/bin/bash\nexec taskset -c %s %q "$@"\n' "${cpus[1]}" "$simport" >"$pulser"
    chmod +x "$pulser"
fi
"$demo" --simport "$pulser" --watch --pattern 'pulses 20us 10ms' "$watch" --period 0 --duration 1 \
    "${pin_sampler[@]}" --format jsonl >"$work/pulses.jsonl" 2>"$work/pulses.err" ||
    fail "the pulses' watch: $(cat "$work/pulses.err")"
grep -q '^pin 10 pulses: high for 20 us every 10 ms (status 0x00, 0x40 during a pulse)$' \
    "$work/pulses.err" || fail "quorin-simport did not say what it pulses: $(cat "$work/pulses.err")"
python3 - "$work/pulses.jsonl" "${pin_sampler:+pinned}" <<'PY' || failed=1
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
changes = [l for l in lines if l["kind"] == "change"]
bad = []
if any(c["changed"] != [10] for c in changes):
    bad.append("a line other than pin 10 changed: %s" % [c["changed"] for c in changes][:5])
rises = [c["seconds"] for c in changes if c["register"] == "0x40"]
highs = [c["previous_ms"] for c in changes if c["register"] == "0x00"]
# A pulse missed must be one that a recorded gap may hide. Every pulse after the first one seen is
# 10 ms after the one before (a multiple when some are missed; checked below), so each missed one's
# time is known to a millisecond and must fall inside a gap. Overall, the gaps must reach into a
# slot of the 10 ms grid for each pulse never seen. A tenth of the pulses more may go unexplained
# in each count: quorin-simport starts a few milliseconds after the watch and, stalled for a period,
# drives one fewer, and a pulse shorter than the gap threshold (50 us) can hide in a stall too
# short to be a gap.
summary = lines[-1]
end = summary.get("seconds", 0.0)
gaps = [(l["previous_sample_seconds"] - 0.001, l["seconds"] + 0.001) for l in lines
        if l["kind"] == "gap"]
driven = int(end / 0.010)
spare = driven // 10
slots = sum(int((to - frm) / 0.010) + 1 for frm, to in gaps)
if summary["kind"] != "summary" or len(rises) + slots < driven - spare:
    bad.append("%d pulses seen in %.3f s, of %d: %d gaps may hide %d" % (
        len(rises), end, driven, len(gaps), slots))
missed = [a + 0.010 * k for a, b in zip(rises, rises[1:]) for k in range(1, round((b - a) / 0.010))]
missed += [rises[-1] + 0.010 * k for k in range(1, int((end - rises[-1]) / 0.010))] if rises else []
unexplained = [t for t in missed if not any(frm <= t <= to for frm, to in gaps)]
if len(unexplained) > spare:
    bad.append("%d pulses missed outside every gap, at %s s" % (
        len(unexplained), ", ".join("%.3f" % t for t in unexplained[:5])))
if sys.argv[2] == "pinned" and not rises:
    bad.append("no pulse seen by a sampler on a CPU of its own")
if any(h > 1.0 for h in highs):
    bad.append("a pulse seen high for %.3f ms" % max(highs))
apart = [(b - a) * 1000 for a, b in zip(rises, rises[1:])]
off = [ms for ms in apart if abs(ms - 10 * round(ms / 10)) > 1.0 or round(ms / 10) == 0]
if len(off) > len(apart) // 4:
    bad.append("pulses not 10 ms apart: %s" % ["%.3f" % ms for ms in off[:5]])
for why in bad:
    print("FAIL: fast mode on quorin-simport's pulses: " + why, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

# --- --window: the window beside the watch, on the same port, gone when the watch ends ---------
# On an Xvfb of its own, on the display it picks itself once it takes clients (-displayfd):
# xvfb-run -a takes a number that looks free and can lose it to another server starting meanwhile.
display=""
if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && mkfifo "$work/display"; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    display=$(head -n 1 <"$work/display")
    [ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi
if [ -n "$display" ]; then
    # shellcheck disable=SC2016  # expanded by the shell on the display
    DISPLAY=":$display" sh -c '
        "$1" --simport "$2" --watch --window --pattern "set 0x58" "$3" --duration 4 >"$4/both.out" \
            2>"$4/both.err" &
        demo=$!
        for _ in $(seq 60); do
            xwininfo -root -tree | grep -q "\"quorin\"" && break
            sleep 0.1
        done
        xwininfo -root -tree | grep -q "\"quorin\"" && echo shown >"$4/window"
        wait "$demo"; echo "$?" >"$4/both.status"
        xwininfo -root -tree | grep -q "\"quorin\"" && echo left >"$4/window.after"
    ' demo-window "$demo" "$simport" "$watch" "$work"
    [ "$(cat "$work/both.status" 2>/dev/null)" = 0 ] ||
        fail "the demo with --window: $(cat "$work/both.err" 2>/dev/null)"
    [ -e "$work/window" ] || fail "--window showed no window named quorin: $(cat "$work/both.err")"
    [ ! -e "$work/window.after" ] || fail "the window was left open after the watch ended"
    grep -q '"register":"0x58"\|  0x58  ' "$work/both.out" ||
        fail "the watch beside the window did not read 0x58: $(head -5 "$work/both.out")"
    kill "$xvfb"
    wait "$xvfb"
else
    echo "note: no Xvfb or xwininfo, --window not tried" >&2
fi

# --- The build tree's bin/ and share/man/man1/ --------------------------------------------------
for program in quorin quorin-watch quorin-simport quorin-view; do
    [ -x "$build_dir/bin/$program" ] || fail "$build_dir/bin/$program is not there"
done
PATH="$build_dir/bin:$PATH" quorin-watch --version >/dev/null ||
    fail "quorin-watch by name from $build_dir/bin"
if command -v man >/dev/null; then
    for page in quorin quorin-watch quorin-simport quorin-view; do
        found=$(env -u MANPATH PATH="$build_dir/bin:$PATH" man -w "$page" 2>/dev/null)
        # man names the page the link leads to, the one the build configured.
        [ "$found" -ef "$build_dir/share/man/man1/$page.1" ] ||
            fail "man -w $page with $build_dir/bin on PATH found '$found'"
    done
fi

[ "$failed" -eq 0 ] && echo "the README's tour on the simulated port: ok"
exit "$failed"
