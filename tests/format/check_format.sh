#!/bin/bash
# SPDX-License-Identifier: MIT
# Every tracked C++ file (*.cpp, *.h) is laid out as the repository's .clang-format says, so that
# a diff shows changes of meaning only. Lists each file that is not, with the command that fixes
# it. A source tree that is not a git checkout (an unpacked tarball) has no list of tracked files:
# the check is skipped (77) there.
#
# Usage: check_format.sh CLANG_FORMAT SOURCE_DIR
set -u
if [ $# -ne 2 ] || [ ! -f "$2/.clang-format" ]; then
    echo "usage: $0 CLANG_FORMAT SOURCE_DIR (the top of the quorin tree, with its .clang-format)" >&2
    exit 2
fi
clang_format=$1
root=$(cd "$2" && pwd -P)

# shellcheck source=tracked_files.sh
. "$(dirname "$0")/tracked_files.sh"
require_checkout "$root"
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "FAIL: $clang_format not found (scripts/install-deps --tests installs clang-format)" >&2
    exit 1
fi

cd "$root" || exit 2
files=()
while IFS= read -r -d '' file; do
    # A tracked file deleted in the work tree and not yet committed has nothing to check.
    [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
checked=${#files[@]}
# One clang-format per file, as many at a time as there are processors; each file that fails is
# printed by name.
# shellcheck disable=SC2016  # the $0 and $1 are the inner shell's
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 -r -n 1 -P "$(nproc 2>/dev/null || echo 4)" sh -c \
        '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' \
        "$clang_format" | LC_ALL=C sort)

if [ "$checked" -eq 0 ]; then
    echo "FAIL: git ls-files found no C++ file in $root" >&2
    exit 1
fi
if [ "${#unformatted[@]}" -gt 0 ]; then
    echo "FAIL: ${#unformatted[@]} of $checked tracked C++ files are not formatted per .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "fix with: (cd $root && $clang_format -i ${unformatted[*]})" >&2
    echo "what clang-format would change (the first 60 lines):" >&2
    for file in "${unformatted[@]}"; do
        "$clang_format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -
    done | head -n 60 >&2
    exit 1
fi
echo "format: all $checked tracked C++ files follow .clang-format ($("$clang_format" --version))"
