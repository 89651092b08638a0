#!/bin/bash
# SPDX-License-Identifier: MIT
# Every tracked source file names its licence in an SPDX line within its first two lines (the
# second where the first must be a #! line, a roff preprocessor line or an XML declaration), so
# that a file copied out of the tree still says under what terms. MIT everywhere; the AppStream
# metadata is CC0-1.0, as its metadata_license and the package's copyright file say. Files that
# cannot hold a comment (JSON, pictures) and the licence texts themselves are left out.
#
# Usage: check_licence_lines.sh SOURCE_DIR
set -u
if [ $# -ne 1 ] || [ ! -f "$1/LICENSE" ]; then
    echo "usage: $0 SOURCE_DIR (the top of the quorin tree, with its LICENSE)" >&2
    exit 2
fi
root=$(cd "$1" && pwd -P)
# shellcheck source=tracked_files.sh
. "$(dirname "$0")/tracked_files.sh"
require_checkout "$root"

cd "$root" || exit 2
checked=0
wrong=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    case "$file" in
        LICENSE | *.md | *.json | *.png | packaging/copyright.in | .gitignore | .clang-format) continue ;;
        *.metainfo.xml.in) licence=CC0-1.0 ;;
        *) licence=MIT ;;
    esac
    checked=$((checked + 1))
    head -n 2 "$file" | grep -Eq "SPDX-License-Identifier: $licence( |\$)" ||
        wrong+=("$file (wants $licence)")
done < <(git ls-files -z)

if [ "$checked" -eq 0 ]; then
    echo "FAIL: git ls-files found no source file in $root" >&2
    exit 1
fi
if [ "${#wrong[@]}" -gt 0 ]; then
    echo "FAIL: ${#wrong[@]} of $checked tracked files have no SPDX line in their first two lines:" >&2
    printf '  %s\n' "${wrong[@]}" >&2
    exit 1
fi
echo "licence lines: all $checked tracked source files name their licence"
