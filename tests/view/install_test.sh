#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-view as installed: the program runs, links no toolkit, and its manual page renders
# without warnings, with its sections, every option of its usage and every key the screen's help
# line names.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 CMAKE BUILD_DIR" >&2; exit 2; }
cmake=$1 build_dir=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-view-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
bin=$work/prefix/bin/quorin-view
[ -x "$bin" ] || fail "bin/quorin-view is not installed"
"$bin" --version | grep -qE '^quorin-view [0-9.]+$' || fail "the installed program: $("$bin" --version 2>&1)"
# (Read whole first: grep -q ending the pipe early would fail it under pipefail.)
libraries=$(ldd "$bin")
grep -qiE 'libQt|libxcb' <<<"$libraries" && fail "quorin-view links a toolkit: $libraries"
grep -q 'libncursesw' <<<"$libraries" || fail "quorin-view does not draw through ncursesw: $libraries"
page=$work/prefix/share/man/man1/quorin-view.1.gz
[ -f "$page" ] || fail "share/man/man1/quorin-view.1.gz is not installed"
# No warning at a terminal's usual 80 columns nor at 100 (the text checked below).
for width in 80 100; do
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings=all -E UTF-8 -l "$page" >"$work/page.txt" \
        2>"$work/page.err" || fail "man -l failed at $width columns: $(cat "$work/page.err")"
    [ ! -s "$work/page.err" ] || fail "man -l warns at $width columns: $(cat "$work/page.err")"
done
for section in NAME SYNOPSIS DESCRIPTION "THE SCREEN" KEYS OPTIONS "EXIT STATUS"; do
    grep -qx "$section" "$work/page.txt" || fail "the manual page has no section $section"
done
version=$("$bin" --version | cut -d' ' -f2)
grep -q "quorin-view $version" "$work/page.txt" || fail "the manual page does not say version $version"
"$bin" --help >"$work/usage.txt" || fail "--help failed"
options=$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' "$work/usage.txt")
[ "$(echo "$options" | wc -l)" -ge 4 ] || fail "could not read the usage's options: $options"
for option in $options; do
    grep -qE -- "^ {7}$option( |$)" "$work/page.txt" || fail "the manual page has no entry $option"
done
for key in q space + z Left PgUp Up n; do
    sed -n '/^KEYS$/,/^OPTIONS$/p' "$work/page.txt" | grep -E '^ {7}[^ ]' | grep -qF -- "$key" ||
        fail "the manual page's keys do not name $key"
done
echo "quorin-view installed with its manual page: ok"
