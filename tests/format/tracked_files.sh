# SPDX-License-Identifier: MIT
# Sourced by the checks of tracked files: `require_checkout ROOT` returns only when ROOT is the top
# of a git checkout whose file list git will give; otherwise it skips (77: an unpacked tarball has
# no list of tracked files) or fails (a .git that git cannot read), with the reason on one line.
require_checkout() {
    local root=$1 top
    if ! command -v git >/dev/null 2>&1; then
        echo "SKIP: git is not installed, so the tracked files are unknown"
        exit 77
    fi
    # Only a checkout whose top is this tree: a tarball unpacked inside some other repository's
    # work tree must not be judged by that repository's file list.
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
}
