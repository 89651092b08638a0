#!/bin/bash
# SPDX-License-Identifier: MIT
# Every program's --help fits an 80-column terminal: no line wider than 79 columns, so that none
# wraps (a line of 80 leaves the cursor past the edge on many terminals).
# Usage: help_width_test.sh PROGRAM...
set -uo pipefail
export LC_ALL=C.UTF-8
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-help-width.XXXXXX")
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
    name=${program##*/}
    # No display and no port: --help needs neither, and must not wait for one.
    if ! env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" --help >"$work/help" 2>"$work/err"; then
        fail "$name --help failed: $(head -n 3 "$work/err")"
        continue
    fi
    [ "$(wc -l <"$work/help")" -ge 5 ] || fail "$name --help printed no usage: $(cat "$work/help")"
    # Characters, not bytes (a UTF-8 locale): each is one column, a tab aside (below).
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        ((${#line} <= 79)) || fail "$name --help, line $number is ${#line} columns wide: $line"
    done <"$work/help"
    grep -q $'\t' "$work/help" && fail "$name --help holds a tab, whose width the terminal picks"
done
[ "$failed" -eq 0 ] && echo "--help of $# programs within 79 columns: ok"
exit "$failed"
