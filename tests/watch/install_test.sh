#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch as installed: the program beside quorin runs, and its manual page renders without
# warnings, with its sections and a row for each line of the pin table.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 CMAKE BUILD_DIR SOURCE_DIR" >&2; exit 2; }
cmake=$1 build_dir=$2 source_dir=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-watch-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
bin=$work/prefix/bin/quorin-watch
[ -x "$bin" ] || fail "bin/quorin-watch is not installed"
[ -x "$work/prefix/bin/quorin" ] || fail "bin/quorin is not beside it"
"$bin" --version | grep -qE '^quorin-watch [0-9.]+$' || fail "the installed program: $("$bin" --version 2>&1)"
ldd "$bin" | grep -qiE 'libQt|libxcb' && fail "quorin-watch links a toolkit: $(ldd "$bin")"
page=$work/prefix/share/man/man1/quorin-watch.1.gz
[ -f "$page" ] || fail "share/man/man1/quorin-watch.1.gz is not installed"
# No warning at a terminal's usual 80 columns nor at 160, where no table row wraps (the text
# checked below).
for width in 80 160; do
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings=all -E UTF-8 -l "$page" >"$work/page.txt" \
        2>"$work/page.err" || fail "man -l failed at $width columns: $(cat "$work/page.err")"
    [ ! -s "$work/page.err" ] || fail "man -l warns at $width columns: $(cat "$work/page.err")"
done
for section in NAME SYNOPSIS DESCRIPTION "THE LINES" OPTIONS "PORT ACCESS" "EXIT STATUS"; do
    grep -qx "$section" "$work/page.txt" || fail "the manual page has no section $section"
done
version=$("$bin" --version | cut -d' ' -f2)
grep -q "quorin-watch $version" "$work/page.txt" || fail "the manual page does not say version $version"
# The pin table, read from the program's header: one rendered row for each line.
sed -n 's/^ *{\([0-9]\), 0x\([0-9A-F]*\), \([0-9]*\), "\([A-Za-z]*\)".*/\3 \1 0x\2 \4/p' \
    "$source_dir/quorin/pin_table.h" >"$work/rows"
[ "$(wc -l <"$work/rows")" -eq 5 ] || fail "could not read the pin table"
while read -r pin bit mask line; do
    grep -qE "^ *Pin $pin +$bit +$mask +$line *$" "$work/page.txt" ||
        fail "no row 'Pin $pin $bit $mask $line' in the manual page"
done <"$work/rows"
help=$("$bin" --help)
for option in --base --device --list --period --count --duration --format --levels; do
    grep -q -- "$option" "$work/page.txt" || fail "the manual page does not describe $option"
    grep -q -- "$option" <<<"$help" || fail "--help does not name $option"
done
echo "quorin-watch installed with its manual page: ok"
