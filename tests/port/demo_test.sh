#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/demo with quorin-simport: what quorin-simport refuses ends the demo with its status
# before the program starts, as does the lack of any display when asked to need one (make demo);
# in the namespace, a probe started by the demo reads what quorin-simport wrote, through the
# port layer's own start-up, at /dev/port.
# Usage: demo_test.sh DEMO SIMPORT PROBE
set -eu
demo=$1 simport=$2 probe=$3

fail() {
    echo "demo_test: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-demo-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Refusals: each stops the demo with quorin-simport's status and message ---------------------
# The program the demo would run leaves a mark when it starts.
cat >"$work/program" <<EOF
#!/bin/sh
: >"$work/started"
EOF
chmod +x "$work/program"
i=0
while [ "$i" -lt 80 ]; do echo "a line of someone's notes, not a port file at all"; i=$((i + 1)); done \
    >"$work/notes.txt"
cp "$work/notes.txt" "$work/notes.orig"
notes_size=$(wc -c <"$work/notes.txt" | tr -d ' ')

# pattern | file (NOTES: the notes above; empty: the demo's own temporary file) | message part
while IFS='|' read -r pattern file says; do
    [ -n "$pattern" ] || continue
    set -- --simport "$simport" --pattern "$pattern"
    [ "$file" != NOTES ] || set -- "$@" --file "$work/notes.txt"
    status=0
    "$demo" "$@" "$work/program" >"$work/out" 2>"$work/err" || status=$?
    what="--pattern '$pattern'${file:+ --file $file}"
    [ "$status" -eq 2 ] || fail "$what: the demo ended with status $status, not quorin-simport's 2"
    grep -qF -- "quorin-simport: " "$work/err" || fail "$what: no message of quorin-simport's"
    grep -qF -- "$says" "$work/err" || fail "$what: the message does not say \"$says\": $(cat "$work/err")"
    grep -qF -- "quorin was not started" "$work/err" || fail "$what: the demo does not say it stopped"
    [ ! -e "$work/started" ] || fail "$what: the program was started"
    cmp -s "$work/notes.txt" "$work/notes.orig" || fail "$what: the notes were changed"
done <<EOF
walk -5||not '-5'
walk *||not '*'
blink||unknown command 'blink'
toggle 1||toggle takes no arguments
alternate --count 0||positive whole number
set 10||write 0x0A for decimal 10
set 0xZZ||not '0xZZ'
set 0x41|NOTES|$work/notes.txt is $notes_size bytes
walk 20|NOTES|$work/notes.txt is $notes_size bytes
toggle|NOTES|$work/notes.txt is $notes_size bytes
EOF
echo "demo refusals: ok"

# --- No display: with --need-display (make demo) the demo stops before the port starts ----------
namespaces=""
if unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ]; then
    namespaces=1
fi
# Without the option nothing changes: the tests run programs through the demo with no display,
# quorin's own refusal of that among them. A display named but absent, or a Qt platform, is the
# program's to judge.
# display variables set (none: every one unset) | demo options | outcome (refused, or started:
# left to the program, which in the namespace needs no display)
while IFS='|' read -r settings options outcome; do
    [ -n "$outcome" ] || continue
    what="${settings:-no display variables} ${options:-(no options)}"
    if [ "$outcome" = started ] && [ -z "$namespaces" ]; then
        echo "$what: skipped (the program would need a namespace)"
        continue
    fi
    rm -f "$work/started" "$work/display-port"
    status=0
    # shellcheck disable=SC2086  # the settings and options are words, split on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings \
        "$demo" $options --simport "$simport" --file "$work/display-port" --pattern "set 0x00" \
        "$work/program" >"$work/out" 2>"$work/err" || status=$?
    err=$(cat "$work/err")
    if [ "$outcome" = refused ]; then
        [ "$status" -eq 1 ] || fail "$what: the demo ended with status $status, not 1"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $err"
        grep -qF "no display" "$work/err" || fail "$what: the line does not say why: $err"
        grep -qF "xvfb-run" "$work/err" || fail "$what: the line does not name xvfb-run: $err"
        [ ! -e "$work/started" ] || fail "$what: the program was started"
        [ ! -e "$work/display-port" ] || fail "$what: the simulated port was started"
    else
        [ "$status" -eq 0 ] || fail "$what: the demo ended with status $status: $err"
        [ -e "$work/started" ] || fail "$what: the program was not started"
    fi
done <<'EOF'
|--need-display|refused
DISPLAY= WAYLAND_DISPLAY=|--need-display|refused
|--check-display|refused
||started
DISPLAY=:quorin-none|--need-display|started
WAYLAND_DISPLAY=quorin-none|--need-display|started
QT_QPA_PLATFORM=offscreen|--need-display|started
|--watch --need-display|started
EOF
echo "demo without a display: ok"

# --- The namespace ------------------------------------------------------------------------------
if [ -z "$namespaces" ]; then
    echo "no user namespaces and not root: the demo would need sudo" >&2
    exit 77
fi

# A fixed value, read once.
"$demo" --simport "$simport" --pattern "set 0x58" "$probe" 0x58

# A walk running in the background while the probe reads: one pin of the walk is high.
"$demo" --simport "$simport" --pattern "walk 20" "$probe" 0x40 0x80 0x20 0x10 0x08

# A port file that quorin-simport made earlier is used as it is.
"$simport" "$work/own-port" set 0x00 >/dev/null
"$demo" --simport "$simport" --file "$work/own-port" --pattern "set 0x90" "$probe" 0x90

# The program's exit status comes back through the demo.
if "$demo" --simport "$simport" --pattern "set 0x00" "$probe" 0x58; then
    fail "a wrong value must fail the probe and the demo"
fi
echo "demo namespace: ok"
