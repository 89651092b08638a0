#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin under Xvfb when another X client destroys its windows, and when menu choices
# are typed ahead: the About box taken away ends its run and the monitor goes on; the monitor
# taken away ends quorin with status 0 (as Close does) within two seconds; "Shift+F10 a" typed
# twice before the first is handled opens one About box.
#
# Usage: run_taken_away.sh QUORIN SIMPORT DESTROY_X_WINDOW
# Exit 77: no Xvfb or no private mount namespace.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 QUORIN SIMPORT DESTROY_X_WINDOW" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init taken-away "$1" "$2"
destroy=$3

require_environment xdotool import compare identify
start_xvfb

# No X error may be reported on the way: a destroyed window is an ordinary event to us.
quiet_stderr() {
    [ ! -s "$work/$run.err" ] || fail "$run: stderr says: $(head -c 400 "$work/$run.err")"
}

# --- The About box taken away -------------------------------------------------------------------
start_quorin about-taken-away
open_about
"$destroy" "$about" || fail "destroy-x-window could not destroy the About box"
deadline=$((SECONDS + 5))
while [ -n "$(visible '^About quorin$')" ]; do
    ((SECONDS < deadline)) || fail "an About box is still shown 5 s after its window was destroyed"
    sleep 0.05
done
alive "$quorin_pid" || fail "quorin ended with its About box"
# The monitor takes input again: its run goes on and a new About box opens and closes.
open_about
close_about_with Escape
close_monitor_with Escape
quiet_stderr
note "$run: the About box's run ended, the monitor took input again"

# --- The monitor taken away ---------------------------------------------------------------------
for with in alone with-about; do
    start_quorin "monitor-taken-away-$with"
    [ "$with" = alone ] || open_about
    "$destroy" "$win" || fail "destroy-x-window could not destroy the monitor"
    gone=$(date +%s%N)
    await_exit "$group_pid" 2 "quorin after its window was destroyed ($run)"
    took=$((($(date +%s%N) - gone) / 1000000))
    group_pid="" quorin_pid=""
    [ "$exit_status" -eq 0 ] || fail "$run: exit status $exit_status, expected 0 as on Close"
    [ -z "$(visible '^About quorin$')" ] || fail "$run: an About box outlived the monitor"
    quiet_stderr
    note "$run: quorin ended with status 0, ${took} ms after its window was destroyed"
done

# --- Typed ahead --------------------------------------------------------------------------------
start_quorin typed-ahead
# One xdotool call, so that all four keys arrive before quorin handles the first.
keys_to "$win" shift+F10 a shift+F10 a
deadline=$((SECONDS + 10))
until about=$(visible '^About quorin$') && [ -n "$about" ]; do
    ((SECONDS < deadline)) || fail "Shift+F10 a opened no About box within 10 s"
    sleep 0.1
done
sleep 1
boxes=$(visible '^About quorin$' | wc -l)
[ "$boxes" -eq 1 ] || fail "$run: $boxes About boxes open after Shift+F10 a Shift+F10 a"
# The second Shift+F10 may have reached the About box and opened its menu (where "a" chooses
# nothing): Escape closes that menu first, then the box.
for _ in 1 2 3; do
    [ -n "$(visible '^About quorin$')" ] || break
    xdotool key Escape || fail "xdotool could not send Escape"
    sleep 0.5
done
[ -z "$(visible '^About quorin$')" ] || fail "$run: Escape, Escape, Escape left an About box open"
alive "$quorin_pid" || fail "$run: quorin ended with the About box"
close_monitor_with Escape
note "$run: one About box for two typed-ahead choices"
