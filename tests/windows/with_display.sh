#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command with DISPLAY set to an Xvfb of its own, with a window manager (openbox), both
# started here and ended after it: with_display.sh COMMAND [ARGUMENT...]. Exit status 77
# (skipped) when Xvfb is not installed.
# The window manager: Wine's X11 driver waits for one to withdraw each window it hides, up to 2 s
# a window on a display that has none, which would make most of a GUI test's time. The windows
# keep their client areas under it, as on any desktop.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with_display.sh: Xvfb is not installed" >&2
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-display.XXXXXX") || exit 1
# -displayfd: the server picks a free display and writes its number once it takes clients.
mkfifo "$work/display" || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
display=$(head -n 1 <"$work/display")
wm=""
stop() {
    [ -z "$wm" ] || { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$work"
}
if [ -z "$display" ]; then
    echo "with_display.sh: Xvfb did not start" >&2
    stop
    exit 1
fi
export DISPLAY=":$display"
if command -v openbox >/dev/null 2>&1; then
    # --startup runs once openbox manages the screen: the windows made after it are its clients.
    openbox --sm-disable --startup "touch $work/managing" >"$work/openbox.log" 2>&1 &
    wm=$!
    tries=0
    while [ ! -e "$work/managing" ] && kill -0 "$wm" 2>/dev/null && [ "$tries" -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    if [ ! -e "$work/managing" ]; then
        echo "with_display.sh: openbox did not start: $(tail -n 3 "$work/openbox.log")" >&2
        stop
        exit 1
    fi
else
    echo "with_display.sh: no window manager (openbox is not installed): each hidden window costs 2 s" >&2
fi
"$@"
status=$?
stop
exit $status
