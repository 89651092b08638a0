#!/bin/bash
# SPDX-License-Identifier: MIT
# Every program's and script's --help fits an 80-column terminal: no line wider than 79 columns,
# so that none wraps (a line of 80 leaves the cursor past the edge on many terminals); it answers
# with status 0 on standard output alone, so that `--help | less` shows all of it.
# Usage: help_width_test.sh [--every-script-of SOURCE_DIR] PROGRAM...
#   --every-script-of  also fail when a script under SOURCE_DIR's scripts/, bench/ or fuzz/ that
#                      answers --help is not among the PROGRAMs (a new one left unchecked)
set -uo pipefail
export LC_ALL=C.UTF-8
source_dir=""
if [ "${1-}" = --every-script-of ]; then
    source_dir=${2:?--every-script-of needs the source directory}
    shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--every-script-of SOURCE_DIR] PROGRAM..." >&2; exit 2; }
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-help-width.XXXXXX")
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
    name=${program##*/}
    # No display and no port: --help needs neither, and must not wait for one.
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" --help >"$work/help" 2>"$work/err" || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$name --help ended with status $status: $(head -n 3 "$work/err")"
        continue
    fi
    [ "$(wc -l <"$work/help")" -ge 5 ] || fail "$name --help printed no usage: $(cat "$work/help")"
    [ -s "$work/err" ] && fail "$name --help wrote to standard error: $(head -n 3 "$work/err")"
    # Characters, not bytes (a UTF-8 locale): each is one column, a tab aside (below).
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        ((${#line} <= 79)) || fail "$name --help, line $number is ${#line} columns wide: $line"
    done <"$work/help"
    grep -q $'\t' "$work/help" && fail "$name --help holds a tab, whose width the terminal picks"
done
if [ -n "$source_dir" ]; then
    # A script answers --help where its options' case has a branch for it (a file that cannot
    # run, such as an editor's copy, is no script).
    while IFS= read -r script; do
        [ -x "$script" ] || continue
        listed=""
        for program in "$@"; do
            [ "$program" -ef "$script" ] && listed=1
        done
        [ -n "$listed" ] || fail "${script#"$source_dir"/} answers --help but is not checked here"
    done < <(grep -rlE -- '^[[:space:]]*(-h \| )?--help\)' "$source_dir"/scripts "$source_dir"/bench \
        "$source_dir"/fuzz)
fi
[ "$failed" -eq 0 ] && echo "--help of $# programs and scripts within 79 columns: ok"
exit "$failed"
