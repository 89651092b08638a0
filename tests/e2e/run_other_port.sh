#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin's command line and other ports, end to end: its own Xvfb, a port file shown as
# /dev/port. --help and --version answer; a known option with a value it cannot take is refused
# in one line (status 2); any other word opens the monitor on LPT1 as without it, pixel for pixel,
# with one line on stderr naming it; --base 0xe010 and 0xdddc name their port in the two labels,
# each of which holds its whole text on screen (widened where the template's is too narrow), as the probe plugin reads the labels from inside
# the real process (Qt's own layout of each label's text at its width).
#
# Usage: run_other_port.sh QUORIN SIMPORT OUTPUT_DIR PLUGIN_DIR
# Exit 77: no Xvfb or namespaces.
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 QUORIN SIMPORT OUTPUT_DIR PLUGIN_DIR" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init other-port "$1" "$2"
out=$3
plugins=$4
require_environment xdotool import compare identify
[ -d "$plugins/generic" ] || fail "no generic/ in $plugins"
mkdir -p "$out" || fail "cannot create $out"

# --- --help and --version answer; a refused option is one line and status 2 --------------------
"$quorin" --help >"$work/help" 2>&1 || fail "quorin --help failed"
grep -q -- '--base 0xNNNN' "$work/help" || fail "quorin --help does not name --base"
"$quorin" --version >"$work/version" 2>&1 || fail "quorin --version failed"
grep -qx 'quorin [0-9.]*' "$work/version" || fail "quorin --version said: $(cat "$work/version")"
for args in "--base 0x379" "--device /dev/lp0" "--base" "--base zz" "--bogus --base" \
    "--base 0xe010 --device /dev/parport0"; do
    status=0
    # shellcheck disable=SC2086  # the words, split on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY "$quorin" $args >"$work/refused.out" 2>"$work/refused.err" ||
        status=$?
    [ "$status" -eq 2 ] || fail "quorin $args: status $status, not 2"
    [ "$(wc -l <"$work/refused.err")" -eq 1 ] || fail "quorin $args: not one line: $(cat "$work/refused.err")"
    grep -q 'quorin --help' "$work/refused.err" || fail "quorin $args does not name quorin --help"
done
# A refused value that would set the terminal's title is quoted with its control bytes shown.
env -u DISPLAY -u WAYLAND_DISPLAY "$quorin" --base $'\e]0;owned\a' >/dev/null 2>"$work/refused.err"
{ grep -qF '\x1b]0;owned\x07' "$work/refused.err" && ! grep -q $'[\e\a]' "$work/refused.err"; } ||
    fail "quorin with an escape in its argument said: $(od -c "$work/refused.err" | head -3)"
note "--help, --version; seven refused options refused with status 2 in one line"

# --- The labels as Qt lays them out, from the probe plugin inside quorin -------------------------
export QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=quorinprobe
export QUORIN_PROBE_LABELS=$work/labels
# Waits until the monitor shows the labels NAME and STATUS, each whole: its text on one line
# within its width (Qt would break a longer one onto a line the label has no room for), and the
# label inside the window.
expect_labels() { # name status
    local deadline=$((SECONDS + 15)) texts want
    want=$(printf '%s\n' "$1" "$2" | sort)
    while :; do
        texts=$(awk -F'\t' '$1 == "quorin" { print $2 }' "$QUORIN_PROBE_LABELS" 2>/dev/null | sort)
        [ "$texts" = "$want" ] && break
        ((SECONDS < deadline)) || fail "the monitor's labels read '${texts//$'\n'/', '}', not '$1', '$2'"
        sleep 0.1
    done
    awk -F'\t' '$1 == "quorin" {
        split($3, f, /[ =]/)
        for (i = 1; i < length(f); i += 2) v[f[i]] = f[i + 1]
        whole = v["needs"] <= v["width"] && v["lines-height"] <= v["height"] &&
                v["x"] >= 0 && v["x"] + v["width"] <= v["window-width"]
        printf "%s: %s\n", whole ? "whole" : "CUT", $0
        if (!whole) bad = 1
    } END { exit bad }' "$QUORIN_PROBE_LABELS" >"$work/label-check" ||
        fail "a label does not hold its whole text: $(grep CUT "$work/label-check")"
    note "labels: $(awk -F'\t' '{ printf "\"%s\" (%s) ", $2, $3 }' "$QUORIN_PROBE_LABELS")"
}

# What quorin said on stderr in this run: without the probe plugin's line or scripts/demo's.
said() { grep -v -e '^quorin-probe-plugin: ' -e '^demo: ' "$work/$run.err"; }

start_xvfb

# --- LPT1 without a word, then with words quorin does not know: the same window ---------------
rm -f "$QUORIN_PROBE_LABELS"
launch=("$quorin")
start_quorin lpt1
expect_labels LPT1 "Status Port: 0x379"
settled_shot "$win" "$out/monitor-lpt1.png"
[ -z "$(said)" ] || fail "quorin said: $(said)"
close_monitor_with Escape

for args in "--bogus" "-platform offscreen -display :999" "file.txt extra"; do
    rm -f "$QUORIN_PROBE_LABELS"
    # shellcheck disable=SC2206  # the words, split on purpose
    launch=("$quorin" $args)
    start_quorin ignored
    expect_labels LPT1 "Status Port: 0x379"
    settled_shot "$win" "$work/ignored.png"
    d=$(differ "$out/monitor-lpt1.png" "$work/ignored.png")
    [ "$d" -eq 0 ] || fail "quorin $args: $d pixels differ from the window without them"
    err=$(said)
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "quorin $args: not one line on stderr: $err"
    for word in $args; do
        grep -qF "'$word'" <<<"$err" || fail "quorin $args: the line does not name '$word': $err"
    done
    grep -q 'quorin --help' <<<"$err" || fail "quorin $args: the line does not name quorin --help"
    close_monitor_with Escape
    note "quorin $args: the LPT1 window as without them; stderr: $err"
done
# An ignored word that would set the terminal's title is named with its control bytes shown.
launch=("$quorin" $'--\e]0;owned\a')
start_quorin escaped
close_monitor_with Escape
{ said | grep -qF "ignored '--\x1b]0;owned\x07'" && ! said | grep -q $'[\e\a]'; } ||
    fail "quorin with an escape in a word it ignores said: $(said | od -c | head -3)"
unset launch

# --- Windows on the ports at 0xE010 and 0xDDDC: their status registers read 0x58 ---------------
for register in 0xE011 0xDDDD; do
    printf '\x58' | dd of="$port" bs=1 seek=$((register)) conv=notrunc status=none || fail "no port file"
done
inner='set -eu
file=$1; shift
if [ ! -e /dev/port ]; then
    mount -t tmpfs -o mode=0755 quorin-e2e-dev /dev
    : >/dev/port
fi
mount --bind "$file" /dev/port
exec "$@"'
# The second with words it does not know between the known ones; its register's label is wider
# than the template's (Qt's usual font), and is widened to hold it.
for args in "--base 0xe010" "--bogus --base 0xdddc -style=fusion"; do
    run=other-base
    rm -f "$QUORIN_PROBE_LABELS"
    # shellcheck disable=SC2086  # the words, split on purpose
    setsid "${namespace[@]}" sh -c "$inner" e2e-other "$port" "$quorin" $args \
        >"$work/$run.out" 2>"$work/$run.err" &
    group_pid=$!
    deadline=$((SECONDS + 30))
    until win=$(visible '^quorin$') && [ -n "$win" ]; do
        alive "$group_pid" || fail "quorin $args ended without its window"
        ((SECONDS < deadline)) || fail "no window within 30 s"
        sleep 0.1
    done
    case $args in
        *0xe010*) expect_labels 0xE010 "Status Port: 0xE011" ;;
        *) expect_labels 0xDDDC "Status Port: 0xDDDD" ;;
    esac
    settled_shot "$win" "$out/monitor-${args// /_}.png"
    case $args in
        --base\ 0xe010) [ -z "$(said)" ] || fail "quorin $args said: $(said)" ;;
        *) [ "$(said | wc -l)" -eq 1 ] && said | grep -qF "'--bogus' and '-style=fusion'" ||
            fail "quorin $args said: $(said)" ;;
    esac
    keys_to "$win" Escape
    await_exit "$group_pid" 10 "quorin $args after Escape"
    group_pid=""
    [ "$exit_status" -eq 0 ] || fail "quorin $args ended with status $exit_status"
    note "quorin $args showed its window ($out/monitor-${args// /_}.png)"
done
