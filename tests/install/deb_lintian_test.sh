#!/bin/bash
# SPDX-License-Identifier: MIT
# The optimised build's .deb (the one install.hardened_release packs, as a distribution would
# ship it) passes lintian at warning level: no error and no warning; notes are printed only.
# Usage: deb_lintian_test.sh DEB_DIR SOURCE_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB_DIR SOURCE_DIR" >&2; exit 2; }
deb_dir=$1 source_dir=$2
# shellcheck source=test_lib.sh
. "$source_dir/tests/install/test_lib.sh"

command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps --tests installs it)"
deb=$(ls "$deb_dir"/quorin_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no quorin_*.deb in $deb_dir"
# lintian warns that root should not run it; the tests run as root in CI, so that line is dropped.
status=0
report=$(lintian --fail-on error,warning --tag-display-limit 0 --display-info "$deb" 2>&1) || status=$?
report=$(grep -v 'running with root privileges is not recommended' <<<"$report" || true)
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings in $(basename "$deb"):"$'\n'"$report"
note "lintian at warning level: $(basename "$deb") clean; its notes:"$'\n'"${report:-(none)}"
