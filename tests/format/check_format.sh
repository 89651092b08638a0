#!/bin/bash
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

if ! command -v git >/dev/null 2>&1; then
    echo "SKIP: git is not installed, so the tracked files are unknown"
    exit 77
fi
# Only a checkout whose top is this tree: a tarball unpacked inside some other repository's work
# tree must not be judged by that repository's file list.
top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null) && top=$(cd "$top" && pwd -P)
if [ -e "$root/.git" ] && [ "$top" != "$root" ]; then
    # A checkout that git will not read (not owned by this user, damaged): say why, not skip.
    echo "FAIL: $root has a .git, but git cannot list its files:" >&2
    git -C "$root" rev-parse --show-toplevel >&2
    exit 1
fi
if [ -z "$top" ] || [ "$top" != "$root" ]; then
    echo "SKIP: $root is not a git checkout (a source tarball?), so the tracked files are unknown"
    exit 77
fi
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "FAIL: $clang_format not found (scripts/install-deps installs clang-format)" >&2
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
