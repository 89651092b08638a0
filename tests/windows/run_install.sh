#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, in a Wine prefix of its own: it installs silently (/S) under
# Program Files\quorin with a Start-menu shortcut and an uninstaller; the installed quorin.exe
# starts (without a port DLL: its message box, status 1; with the test DLL put beside it: the
# monitor, Escape, status 0); the uninstaller (/S) removes the program, its folder and the
# shortcut.
#
# Usage: run_install.sh INSTALLER PORT_DLL PROBE_EXE WORK_DIR WINE_RUN
# WINE_RUN is the build's Wine wrapper (wine-run PREFIX PROGRAM...).
set -u
if [ $# -ne 5 ]; then
    echo "usage: $0 INSTALLER PORT_DLL PROBE_EXE WORK_DIR WINE_RUN" >&2
    exit 2
fi
installer=$(realpath "$1")
port_dll=$(realpath "$2")
probe_exe=$(realpath "$3")
work=$4
wine_run=$(realpath "$5")

# shellcheck source=tests/windows/lib.sh
. "$(dirname "$0")/lib.sh"

rm -rf "$work"
mkdir -p "$work" || exit 1
work=$(realpath "$work")
prefix=$work/prefix
wine() { "$wine_run" "$prefix" "$@"; }
probe() { wine "$probe_exe" "$@"; }

folder="$prefix/drive_c/Program Files/quorin"
shortcuts() { find "$prefix/drive_c" -path '*Start Menu/Programs/quorin/*' -name '*.lnk' 2>/dev/null; }

# Runs the installed quorin.exe in the background; waits up to `seconds` for it to end.
start_installed() {
    wine "$folder/quorin.exe" >"$work/$1.out" 2>"$work/$1.err" &
    quorin_pid=$!
}

# --- Install ---------------------------------------------------------------------------------
wine "$installer" /S
status=$?
[ "$status" -eq 0 ] || fail "the installer ended with status $status"
[ -f "$folder/quorin.exe" ] || fail "no quorin.exe in Program Files\\quorin"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller in Program Files\\quorin"
[ -f "$folder/quorin-watch.exe" ] || fail "no quorin-watch.exe in Program Files\\quorin"
links=$(shortcuts)
grep -q '/quorin\.lnk$' <<<"$links" || fail "no Start-menu shortcut to quorin"
note "installed: $(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')"
note "shortcuts: $(sed "s|^$prefix/drive_c/||" <<<"$links" | tr '\n' ' ')"

# --- The installed program starts ------------------------------------------------------------
box="quorin cannot read the parallel port"
start_installed refused
if probe wait "$box" 60; then
    probe keys "$box" enter
else
    fail "the installed quorin.exe showed no message box without a port DLL"
fi
await_exit 10
[ "$quorin_status" -eq 1 ] || fail "without a port DLL: status $quorin_status, not 1"
note "without a port DLL: status $quorin_status"

cp "$port_dll" "$folder/" || fail "cannot put the test DLL beside the installed program"
echo 0x78 >"$folder/port_byte.txt"
start_installed monitor
if probe wait quorin 60; then
    probe keys quorin escape
else
    fail "the installed quorin.exe showed no monitor with the test DLL beside it"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "with the test DLL: status $quorin_status after Escape, not 0"
note "with the test DLL: status $quorin_status after Escape"
# The installed quorin-watch.exe reads the same port through the same DLL: one change, then it
# ends with status 0.
wine "$folder/quorin-watch.exe" --count 1 --duration 30 >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
sleep 3
echo 0x40 >"$folder/port_byte.txt"
wait "$watch_pid"
watch_status=$?
[ "$watch_status" -eq 0 ] || fail "the installed quorin-watch.exe: status $watch_status, not 0"
grep -q ' 0x40 ' "$work/watch.out" ||
    fail "the installed quorin-watch.exe saw no change to 0x40: $(tail -n 2 "$work/watch.out")"
note "the installed quorin-watch.exe: status $watch_status, $(grep -c ' 0x[0-9A-F][0-9A-F] ' "$work/watch.out") states"
rm -f "$folder/$(basename "$port_dll")" "$folder/port_byte.txt"

# --- Uninstall -------------------------------------------------------------------------------
# The uninstaller copies itself to the temporary folder and runs from there, so it ends before
# the files are gone: wait for them to go.
wine "$folder/Uninstall.exe" /S
deadline=$((SECONDS + 30))
while [ -e "$folder/quorin.exe" ] || [ -e "$folder/Uninstall.exe" ]; do
    ((SECONDS < deadline)) || break
    sleep 0.2
done
[ ! -e "$folder/quorin.exe" ] || fail "quorin.exe is still installed after uninstalling"
[ ! -e "$folder" ] || fail "Program Files\\quorin is still there: $(ls -A "$folder" | tr '\n' ' ')"
[ -z "$(shortcuts)" ] || fail "the Start-menu shortcut is still there"
note "uninstalled: the folder and the shortcut are gone"

WINEPREFIX=$prefix wineserver -k 2>/dev/null
if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
