#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command with DISPLAY set to an Xvfb of its own, started here and ended after it:
# with_display.sh COMMAND [ARGUMENT...]. Exit status 77 (skipped) when Xvfb is not installed.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with_display.sh: Xvfb is not installed" >&2
    exit 77
fi
# -displayfd: the server picks a free display and writes its number once it takes clients.
fifo=$(mktemp -u "${TMPDIR:-/tmp}/quorin-xvfb.XXXXXX")
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
display=$(head -n 1 <"$fifo")
rm -f "$fifo"
if [ -z "$display" ]; then
    echo "with_display.sh: Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
