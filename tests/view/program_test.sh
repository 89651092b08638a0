#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-view itself in a real terminal (tmux): on a live pipe from quorin-watch on the simulated
# port it names the five lanes, counts their edges and follows the newest time; space pauses, +
# zooms, the cursor moves and measures; a resize redraws at the new width; colour where the
# terminal has it and none where it has not; q and Ctrl-C end it with the terminal as it was.
# A terminal that cannot draw (not a terminal, TERM=dumb), a bad argument and a missing record
# are each one line, with status 2 (1 for the record).
# Usage: program_test.sh DEMO VIEW WATCH SIMPORT
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 DEMO VIEW WATCH SIMPORT" >&2; exit 2; }
demo=$1 view=$2 watch=$3 simport=$4
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is missing (scripts/install-deps --tests)" >&2; exit 77; }
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-view-test.XXXXXX")
socket=$work/tmux.socket
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# One server for the whole test, kept by a session of its own: a server whose last session ends
# exits, and one started again at once can race the old one's exit.
tmux_ new-session -d -s keeper -x 80 -y 24 "sleep 600" || { echo "FAIL: tmux does not start" >&2; exit 1; }

# Runs `command` in a new tmux window of 100x30 as a shell line; its status lands in $work/status.
start() {
    rm -f "$work/status"
    tmux_ kill-session -t view 2>/dev/null
    tmux_ new-session -d -s view -x 100 -y 30 \
        "stty -g >$work/stty.before; $1; echo \$? >$work/status.tmp; stty -g >$work/stty.after; mv $work/status.tmp $work/status; sleep 600"
}
screen_() { tmux_ capture-pane -p -t view "$@"; }
# Whether the screen shows `pattern` (an extended regular expression; further arguments are
# capture-pane's). grep reads the screen from a string: reading it from a pipe, a grep -q ending at
# its first match leaves the writer of a screen longer than one write (4 KiB to a pipe) writing
# into a closed pipe, and pipefail fails the check now and then although the screen showed it.
shows() { # pattern [capture-pane options]
    local text
    text=$(screen_ "${@:2}") && grep -qE -- "$1" <<<"$text"
}
# Waits up to 10 s for the screen to show `pattern` (an extended regular expression).
wait_for() {
    local i
    for i in $(seq 100); do
        shows "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed '$1':"; screen_ >&2; return 1
}
wait_status() {
    local i
    for i in $(seq 100); do [ -f "$work/status" ] && { cat "$work/status"; return; }; sleep 0.1; done
    echo none
}
restored() {
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$1: the terminal's modes were not restored"
    shows 'quorin-view  ' && fail "$1: the view is still on the screen"
}

# --- Refusals: one line, nothing on stdout -----------------------------------------------------
printf '%s\n' '{"kind":"state","seconds":0,"register":"0x00"}' >"$work/one.jsonl"
while IFS='|' read -r want args; do
    # shellcheck disable=SC2086  # the arguments are words on purpose
    out=$("$view" $args 2>"$work/err" </dev/null); status=$?
    [ "$status" -eq "$want" ] || fail "'$args' gave status $status, not $want"
    [ -z "$out" ] || fail "'$args' wrote to stdout: $out"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^quorin-view: ' "$work/err" ||
        fail "'$args' did not write one line: $(cat "$work/err")"
done <<ARGS
2|--zoom 20s $work/one.jsonl
2|--history 1K
2|--nonsense
2|a.jsonl b.jsonl
1|$work/missing.jsonl
2|$work/one.jsonl
ARGS
grep -q 'not a terminal' "$work/err" || fail "a record shown on no terminal: $(cat "$work/err")"
grep -q '^usage: quorin-view' <<<"$("$view" --help)" || fail "--help shows no usage"
"$view" --version | grep -qE '^quorin-view [0-9.]+$' || fail "--version: $("$view" --version)"

start "TERM=dumb $view $work/one.jsonl 2>$work/dumb.err"
[ "$(wait_status)" = 2 ] || fail "TERM=dumb: status $(cat "$work/status" 2>/dev/null)"
[ "$(wc -l <"$work/dumb.err")" -eq 1 ] && grep -q "'dumb' cannot place the cursor" "$work/dumb.err" ||
    fail "TERM=dumb said: $(cat "$work/dumb.err")"

# --- A live pipe from the watch on the simulated port -------------------------------------------
live="$demo --simport $simport --pattern 'walk 20' $watch --period 0 --format jsonl 2>$work/watch.err | $view --zoom 10ms 2>$work/view.err"
start "$live"
wait_for 'following  10 ms a column' || { cat "$work/watch.err" "$work/view.err" >&2; exit 1; }
wait_for '[1-9][0-9]* edges'
for name in "Pin 10 nAck" "Pin 11 nBusy" "Pin 12 PError" "Pin 13 Select" "Pin 15 nFault"; do
    shows "^$name( |$)" || fail "no lane named $name"
done
wait_for '┌─┐' || fail "no pulse drawn with box characters"
shows '^time +─*┬' || fail "no time axis"
wait_for '^ +([0-9]+\.[0-9] s +)+' || fail "the axis has no times in seconds"
edges() { screen_ | grep -A1 '^Pin 13 Select' | sed -n '2s/^ *\([0-9]*\) edges.*/\1/p'; }
first=$(edges); sleep 1; second=$(edges)
[ -n "$first" ] && [ "$second" -gt "$first" ] || fail "Pin 13's edges did not grow while following: $first, then $second"
# Colour where the terminal has it: the lanes' colour sequences are on the screen.
shows $'\e\\[3[1-7]m' -e || fail "no colour on a terminal that has it"

# Space pauses: the lanes stay put while the record grows; + zooms in.
tmux_ send-keys -t view ' '
wait_for 'paused  10 ms a column'
# (The names' column is left out, since the edges go on being counted, and so are the last
# columns: the stretch of time they cover may still be filling in.)
lanes() { screen_ | sed -n '3,16p' | while IFS= read -r line; do echo "${line:14:76}"; done; }
before=$(lanes); sleep 0.6
[ "$before" = "$(lanes)" ] || fail "the paused lanes moved"
tmux_ send-keys -t view '+'
wait_for 'paused  5 ms a column'
# The cursor on Pin 13, moved to its next edge: the line tells the pulse's width and frequency
# (the walk holds each line high for 20 ms in every 100 ms).
tmux_ send-keys -t view Down Down Down n n
wait_for 'Pin 13 Select: (high|low) for [0-9.]+ ms, period [0-9.]+ ms, [0-9.]+ Hz'
# The simulator's steps come late on a busy machine, so the widths are held to the pattern
# loosely and the period to the frequency exactly: a swapped level, a wrong unit or a period
# that is not the frequency's still fails.
measure=$(screen_ | grep '^Pin 13 Select:')
awk '{
    level = $4; width = $6; period = $9; hertz = $11
    fits = (level == "high" && width >= 15 && width <= 30) || (level == "low" && width >= 70 && width <= 90)
    exit !(fits && period >= 90 && period <= 110 && (1000 / period - hertz)^2 < (hertz / 1000)^2)
}' <<<"$measure" || fail "the measure of the walk's 20 ms pulse: $measure"
# Space again: following, the newest time at the right edge once more.
tmux_ send-keys -t view ' '
wait_for 'following  5 ms a column'

# A resize redraws at the new width.
tmux_ resize-window -t view -x 130 -y 32
axis_width() { screen_ | grep '^time' | sed 's/ *$//' | tr -d '\n' | wc -m; }
for i in $(seq 50); do [ "$(axis_width)" -ge 129 ] && break; sleep 0.1; done
[ "$(axis_width)" -ge 129 ] || fail "the axis is $(axis_width) columns wide after a resize to 130"
shows '^cursor' && [ "$(screen_ | wc -l)" -ge 32 ] || fail "the screen is not 32 rows after the resize"

# q ends it, the terminal as it was.
tmux_ send-keys -t view q
[ "$(wait_status)" = 0 ] || fail "q: status $(cat "$work/status" 2>/dev/null)"
restored "q"

# Ctrl-C (the watch ends too, through the same signal) also restores the terminal, status 0.
start "$live"
wait_for 'following'
tmux_ send-keys -t view C-c
[ "$(wait_status)" = 0 ] || fail "Ctrl-C: status $(cat "$work/status" 2>/dev/null); $(cat "$work/view.err")"
restored "Ctrl-C"

# A terminal without colour (vt100) shows the lanes in plain characters; so does one without a
# UTF-8 locale, through the terminal's line drawing set.
start "TERM=vt100 LC_ALL=C LANG=C $view --zoom 1ms $work/one.jsonl"
wait_for 'paused|following'
shows $'\e\\[3[1-7]m' -e && fail "colour on a vt100"
# The line drawing set: shifted out (SO), then its horizontal line, 'q'.
shows $'\x0eqqq' -e || fail "no line drawn without colour and UTF-8: $(screen_)"
tmux_ send-keys -t view q
[ "$(wait_status)" = 0 ] || fail "q on a vt100: status $(cat "$work/status" 2>/dev/null)"

# A malformed record: what was read is shown, the reason told on the screen and again on
# stderr once the terminal is back, status 1.
printf '%s\n' '{"kind":"state","seconds":0,"register":"0x40"}' 'nonsense' >"$work/bad.jsonl"
start "$view $work/bad.jsonl 2>$work/bad.err"
wait_for '^reading stopped: .*bad.jsonl:2: not one JSON object'
tmux_ send-keys -t view q
[ "$(wait_status)" = 1 ] || fail "a malformed record: status $(cat "$work/status" 2>/dev/null)"
grep -q "^quorin-view: $work/bad.jsonl:2: not one JSON object" "$work/bad.err" ||
    fail "a malformed record told: $(cat "$work/bad.err")"

[ "$failed" -eq 0 ] && echo "quorin-view in tmux: ok"
exit "$failed"
