#!/bin/bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a temporary prefix: the layout, the desktop entry and the AppStream
# metadata through their validators, the theme icons the entry names, the software catalogue
# appstreamcli compose makes of the tree, quorin's manual page as man renders it, and
# quorin-simport's, against the commands, options and exit statuses its usage text lists, and
# that docs/installing.md names every installed manual page.
# Usage: install_layout_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 CMAKE BUILD_DIR SOURCE_DIR" >&2; exit 2; }
cmake=$1 build_dir=$2 source_dir=$3
# shellcheck source=test_lib.sh
. "$source_dir/tests/install/test_lib.sh"

for tool in desktop-file-validate appstreamcli man identify compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
check_layout "$prefix" "the installed tree"
[ -x "$prefix/bin/quorin" ] || fail "bin/quorin is not executable"
version=$(rc_file_version)
[ -n "$version" ] || fail "quorin/quorin.rc holds no FILEVERSION a, b, c, d"

# --- The desktop entry ---
entry=$(echo "$prefix"/share/applications/*.desktop)
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = quorin ] || fail "the entry's Name is '$(key Name)', not quorin"
[ -n "$(key Comment)" ] || fail "the entry has no Comment"
# Electronics is a sub-category that desktop menus file under Science; Science is the one main
# category, so quorin appears once in the menu.
categories=";$(key Categories)"
case $categories in *";Electronics;"*) ;; *) fail "Categories lack Electronics: $categories" ;; esac
case $categories in *";Science;"*) ;; *) fail "Electronics without Science: $categories" ;; esac
exec_name=$(key Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$(key Exec) names no installed program"
icon=$(key Icon)
for side in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${side}x$side/apps/$icon.png
    [ -f "$png" ] || fail "Icon=$icon has no ${side}x$side PNG in the hicolor theme"
    size=$(identify -format '%wx%h %m' "$png") || fail "identify cannot read $png"
    [ "$size" = "${side}x$side PNG" ] || fail "$png is $size, not a ${side}x$side PNG"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon has no scalable SVG in the hicolor theme"

# --- The AppStream metadata, checked against the tree it describes ---
report=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) ||
    fail "appstreamcli validate-tree: $report"
metainfo=$(echo "$prefix"/share/metainfo/*.metainfo.xml)
[ "$(basename "$metainfo" .metainfo.xml).desktop" = "$(basename "$entry")" ] ||
    fail "$(basename "$metainfo") and $(basename "$entry") name different ids"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metainfo's release is not version $version of quorin.rc"
grep -q "<project_license>MIT</project_license>" "$metainfo" ||
    fail "the metainfo names no MIT project licence"

# --- The software catalogue: a software centre lists quorin only if compose keeps it ---
[ -x /usr/libexec/appstreamcli-compose ] ||
    fail "appstreamcli compose is missing (the package appstream-compose; scripts/install-deps --tests installs it)"
report=$(appstreamcli compose --no-net --no-color --prefix=/ --print-report=full \
    --result-root="$work/catalogue" --origin=quorin "$prefix" 2>&1) ||
    fail "appstreamcli compose: $report"
catalogue=$(zcat "$work/catalogue/share/swcatalog/xml/quorin.xml.gz") ||
    fail "compose wrote no catalogue: $report"
id=$(basename "$metainfo" .metainfo.xml)
grep -q "<id>$id</id>" <<<"$catalogue" || fail "the catalogue dropped $id: $report"
# Its icons are ours, not a smoothed rescaling of a smaller one: the 64 and 128 pixel ones pixel
# for pixel (compose writes the PNG anew, so the bytes differ).
for side in 64 128; do
    differing=$(compare -metric AE "$work/catalogue/share/swcatalog/icons/quorin/${side}x$side/$id.png" \
        "$prefix/share/icons/hicolor/${side}x$side/apps/$icon.png" null: 2>&1) ||
        fail "the catalogue's ${side}x$side icon is not the installed one ($differing pixels differ)"
done

# --- The copyright file: machine-readable, the MIT licence whole, the version block's holders ---
copyright=$prefix/share/doc/quorin/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
grep -qx 'Copyright: [0-9][0-9-]* .*' "$copyright" ||
    fail "the copyright file's Copyright field is not years and holders: $(grep '^Copyright:' "$copyright")"
tail -n +2 "$source_dir/LICENSE" | grep -v '^Copyright' | grep -v '^$' | sed 's/^/ /' >"$work/licence"
# The stand-alone MIT paragraph: its continuation lines, paragraph breaks (" .") left out.
sed -n '/^License: MIT$/,/^$/p' "$copyright" | grep -v '^ \.$' | grep '^ ' >"$work/copyright-licence"
cmp -s "$work/licence" "$work/copyright-licence" ||
    fail "the copyright file's licence text is not LICENSE's: $(diff "$work/licence" "$work/copyright-licence" | head -5)"

# --- The manual page ---
page=$prefix/share/man/man1/quorin.1.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" >"$work/page.txt" \
    2>"$work/page.err" || fail "man -l failed: $(cat "$work/page.err")"
[ ! -s "$work/page.err" ] || fail "man -l warns: $(cat "$work/page.err")"
for section in NAME SYNOPSIS DESCRIPTION "THE BOXES" "PORT ACCESS" "GRANTING ACCESS" \
    "EXIT STATUS"; do
    grep -qx "$section" "$work/page.txt" || fail "the manual page has no section $section"
done
grep -q "quorin $version" "$work/page.txt" || fail "the manual page does not say version $version"

# docs/installing.md tells where every installed manual page is.
for installed in "$prefix"/share/man/man1/*; do
    grep -qF "share/man/man1/${installed##*/}" "$source_dir/docs/installing.md" ||
        fail "docs/installing.md does not name share/man/man1/${installed##*/}"
done

# --- quorin-simport's manual page, against its usage text ---
simport=$prefix/bin/quorin-simport
page=$prefix/share/man/man1/quorin-simport.1.gz
# No warning at a terminal's usual 80 columns nor at 100 (the text checked below).
for width in 80 100; do
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings=all -E UTF-8 -l "$page" >"$work/simport.txt" \
        2>"$work/simport.err" ||
        fail "man -l quorin-simport failed at $width columns: $(cat "$work/simport.err")"
    [ ! -s "$work/simport.err" ] ||
        fail "man -l quorin-simport warns at $width columns: $(cat "$work/simport.err")"
done
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS"; do
    grep -qx "$section" "$work/simport.txt" || fail "quorin-simport's page has no section $section"
done
grep -q "quorin-simport $version" "$work/simport.txt" ||
    fail "quorin-simport's page does not say version $version"
"$simport" --help >"$work/simport-usage.txt" || fail "the installed quorin-simport --help failed"
# Each command and option the usage lists (a line of its own, indented two spaces) is an entry
# of the page, and so is each exit status the usage names.
tags=$(sed -n 's/^  \([a-z][a-z]*\|--[a-z][a-z-]*\) .*/\1/p' "$work/simport-usage.txt")
[ "$(echo "$tags" | wc -l)" -ge 8 ] || fail "could not read quorin-simport's usage: $tags"
for tag in $tags; do
    grep -qE -- "^ {7}$tag( |$)" "$work/simport.txt" || fail "quorin-simport's page has no entry $tag"
done
statuses=$(sed -n '/^Exit status:/,/^$/p' "$work/simport-usage.txt" | tr '\n' ' ' |
    grep -oE '(:|,) [0-9] ' | grep -o '[0-9]')
[ "$statuses" = "$(printf '0\n1\n2')" ] || fail "quorin-simport's usage names exit statuses: $statuses"
for code in $statuses; do
    sed -n '/^EXIT STATUS$/,/^[A-Z]/p' "$work/simport.txt" | grep -qE "^ {7}$code( |$)" ||
        fail "quorin-simport's page does not tell exit status $code"
done

note "installed layout, desktop entry, AppStream metadata, icons and manual pages: ok"
