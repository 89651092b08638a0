#!/bin/bash
# SPDX-License-Identifier: MIT
# The .deb that CPack built: its name, control fields and version, its files (the installed
# layout under /usr, nothing set-user-id, no maintainer scripts that could grant anything), and
# Depends covering every library the packaged programs and quorin's Qt platform plugin need.
# Usage: deb_contents_test.sh DEB_DIR SOURCE_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB_DIR SOURCE_DIR" >&2; exit 2; }
deb_dir=$1 source_dir=$2
# shellcheck source=test_lib.sh
. "$source_dir/tests/install/test_lib.sh"

for tool in dpkg-deb readelf ldconfig; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

version=$(rc_file_version)
arch=$(dpkg --print-architecture)
deb=$deb_dir/quorin_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb; the build made: $(ls "$deb_dir" 2>&1)"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', quorin.rc says $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"

# Only the control file and the checksums: no script runs setcap, adds a group or changes a node.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | LC_ALL=C sort |
    tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control area holds: $control"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
[ "$(files_under "$work/root" | grep -cv '^usr/')" -eq 0 ] ||
    fail "files outside /usr: $(files_under "$work/root" | grep -v '^usr/')"
check_layout "$work/root/usr" "the package's /usr"
special=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 ~ /[sStT]/')
[ -z "$special" ] || fail "set-user-id, set-group-id or sticky entries: $special"

# Depends, by package name, against the packages that hold what the binary loads.
depends=" $(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//' | tr -d ' ' | tr '\n' ' ') "
# The package that holds a file, looked up by each name it may have on a merged-/usr system.
owner() {
    local real name
    real=$(readlink -f "$1")
    for name in "$1" "$real" "${real#/usr}" "/usr${1#/usr}"; do
        dpkg -S "$name" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
    done
    return 0
}
# Every program's libraries (quorin-watch's libmosquitto as much as quorin's Qt).
for binary in "$work"/root/usr/bin/*; do
    needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "readelf found no NEEDED libraries in the packaged ${binary##*/}"
    for soname in $needed; do
        path=$(ldconfig -p | awk -v name="$soname" '$1 == name && !found { print $NF; found = 1 }')
        [ -n "$path" ] || fail "$soname (${binary##*/}) is not known to ldconfig"
        package=$(owner "$path")
        [ -n "$package" ] || fail "no installed package holds $path ($soname)"
        case $depends in *" $package "*) ;; *) fail "$soname (${binary##*/}) is in $package, which Depends lacks:$depends" ;; esac
    done
done
# quorin-watch loads libmosquitto at run time (for --publish), which dpkg-shlibdeps cannot see.
mosquitto=$(owner "$(ldconfig -p | awk '$1 == "libmosquitto.so.1" { print $NF; exit }')")
[ -n "$mosquitto" ] || fail "no installed package holds libmosquitto.so.1"
case $depends in *" $mosquitto "*) ;; *) fail "libmosquitto.so.1 is in $mosquitto, which Depends lacks:$depends" ;; esac
# Qt loads its X11 platform plugin at run time, which dpkg-shlibdeps cannot see.
plugin=$(dpkg -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | sed -n 1p | cut -d: -f1)
[ -n "$plugin" ] || fail "no installed package holds Qt 6's xcb platform plugin"
case $depends in *" $plugin "*) ;; *) fail "Qt's xcb plugin is in $plugin, which Depends lacks:$depends" ;; esac

note "quorin_${version}_$arch.deb: fields, files and dependencies ok (Depends:$depends)"
