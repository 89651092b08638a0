#!/bin/bash
# SPDX-License-Identifier: MIT
# The layers' include rule, read from the sources: framework/ includes no Qt header, nothing of the
# Qt presenter and nothing of quorin/; quorin/ includes no Qt and no winsys header. Only the
# composition root (entry/) joins the program to a presenter.
#
# Usage: check_layer_includes.sh SOURCE_DIR
set -u
if [ $# -ne 1 ] || [ ! -d "$1/framework" ] || [ ! -d "$1/quorin" ]; then
    echo "usage: $0 SOURCE_DIR (the top of the quorin tree)" >&2
    exit 2
fi
root=$1
failed=0

# "file:line: header" for every #include in the C++ files under directory $1.
# shellcheck disable=SC2016  # the $0 is awk's
includes() {
    find "$root/$1" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
        xargs -0 awk '/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/ {
            h = $0; sub(/^[^<"]*[<"]/, "", h); sub(/[>"].*$/, "", h)
            print FILENAME ":" FNR ": " h }'
}

# Fails for each include under $1 whose header matches the extended regex $2, saying $3.
forbid() { # directory regex why
    local hits
    hits=$(includes "$1" | awk -v re="$2" '{ h = $NF } h ~ re')
    if [ -n "$hits" ]; then
        echo "FAIL: $1/ $3:" >&2
        echo "${hits//$root\//}" >&2
        failed=1
    fi
}

qt='^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*)$'
# The program's own headers, by file name, as framework/ would have to include them.
program=$(find "$root/quorin" -maxdepth 1 -name '*.h' -printf '%f\n' | sed 's/\./\\./g' | paste -sd'|')
[ -n "$program" ] || { echo "FAIL: no headers found in $root/quorin" >&2; exit 1; }

forbid framework "$qt" "includes a Qt header"
forbid framework '^winsys/qt/' "includes the Qt presenter"
forbid framework "^(quorin/.*|($program))\$" "includes the program (quorin/)"
forbid quorin "$qt" "includes a Qt header"
forbid quorin '^winsys/' "includes a winsys header (the program sees the framework only)"

[ "$failed" -eq 0 ] || exit 1
echo "layer includes: framework/ and quorin/ include no Qt, framework/ nothing of quorin/"
