# SPDX-License-Identifier: MIT
# Shared by the installation tests: failing with a message, the expected layout, the version.
# Sourced by bash scripts that have set $source_dir to the source tree.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() { echo "$*"; }

# The files of tests/install/installed_files.txt, sorted, comments left out.
expected_files() {
    grep -v '^#' "$source_dir/tests/install/installed_files.txt" | grep . | LC_ALL=C sort
}

# Every file and symbolic link under $1, relative to it, sorted.
files_under() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

# Fails unless the files under $1 are exactly the expected layout; $2 names what was looked at.
check_layout() {
    local diff
    diff=$(diff <(expected_files) <(files_under "$1")) ||
        fail "$2 differs from tests/install/installed_files.txt (< expected, > found):"$'\n'"$diff"
}

# "a.b.c.d" from the FILEVERSION line of the resource script, read here on its own so that a
# fault in how the build reads it shows.
rc_file_version() {
    sed -n 's/^[[:space:]]*FILEVERSION[[:space:]]*\([0-9]*\)[[:space:]]*,[[:space:]]*\([0-9]*\)[[:space:]]*,[[:space:]]*\([0-9]*\)[[:space:]]*,[[:space:]]*\([0-9]*\).*/\1.\2.\3.\4/p' \
        "$source_dir/quorin/quorin.rc"
}
