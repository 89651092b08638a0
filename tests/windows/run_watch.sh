#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch.exe end to end under Wine, on the test port DLL (no display needed).
#
# Usage: run_watch.sh WATCH_EXE PORT_DLL WORK_DIR EMULATOR...
# 1. --help and --version (status 0), a bad option (one line, status 2), --list (Wine lists no
#    LPT port: its one line, status 1), --device (a Linux node: status 2). Windows' spellings, as
#    quorin.exe takes them: /base:0xe010, /BASE 0xe010, /base=0xe010, -Base 0xe010, /base twice
#    (the last counts), /? and /help; an unknown /word is still refused (status 2).
# 2. Without the DLL: the refusal that names it, status 1. A DLL whose Inp32 faults at its first
#    call (an IN executed in user mode, a null pointer): the refusal that names the fault, status
#    1; one that faults later: one line, and the watch ends as asked with its summary, status 0.
# 3. In each format (text, csv, jsonl, vcd) a watch with --count 3 of the DLL's byte going
#    0x00, 0x40, 0x78, 0x88: status 0, the record parsed back holds those states in order, every
#    line ending in LF alone (a record made here must replay on Linux).
# 4. Ctrl-C (SIGINT, which Wine hands to the console's control handler) ends a watch with its
#    summary and status 0; --base 0xe010 reads the DLL's port 0xe011 and names it.
# The records stay in WORK_DIR (records/) for run_watch_replay.sh.
set -u
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/windows/lib.sh
. "$here/lib.sh"
watch_script_arguments "$@"

rm -rf "$work"
mkdir -p "$work/with-dll" "$work/without-dll" "$work/records" || exit 1
work=$(realpath "$work")
cp "$watch_exe" "$port_dll" "$work/with-dll/" || exit 1
cp "$watch_exe" "$work/without-dll/" || exit 1

# Runs quorin-watch.exe from `dir` with the arguments after it; stdout and stderr to
# $work/$run.out and .err, its status in `status`.
watch_in() {
    local dir=$1 run=$2
    shift 2
    (cd "$dir" && exec "${emulator[@]}" "$dir/quorin-watch.exe" "$@" >"$work/$run.out" 2>"$work/$run.err")
    status=$?
}
# Wine's own notes (such as msvcrt's unimplemented _inp, the first way tried) left out.
said() { grep -v '^wine: ' "$work/$1.err"; }
expect_status() {
    [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2: $(said "$1" | head -n 3)"
}
# The byte the DLL serves: written whole, then moved into place, so no read sees half a file.
write_byte() {
    printf '%s\n' "$1" >"$work/with-dll/port_byte.tmp" &&
        mv -f "$work/with-dll/port_byte.tmp" "$work/with-dll/port_byte.txt"
}
# The states a watch is given: each held 0.4 s, long against the 2 ms period and the DLL's 10 ms.
states=(0x00 0x40 0x78 0x88)
# The first is the one the watch starts on: the next comes once its header is out (Wine's start
# takes a second or more, longer on a loaded machine).
drive_states() {
    local value deadline=$((SECONDS + 60))
    while [ ! -s "$1" ] && ((SECONDS < deadline)); do sleep 0.1; done
    sleep 0.4
    for value in "${states[@]:1}"; do
        write_byte "$value"
        sleep 0.4
    done
}

# --- 1: help, version, a bad option, --list, --device -----------------------------------------
watch_in "$work/with-dll" help --help
expect_status help 0
grep -q '^usage: quorin-watch' "$work/help.out" || fail "--help shows no usage"
# Windows' own ways, not Linux's.
grep -q 'through InpOut32' "$work/help.out" || fail "--help does not name InpOut32"
! grep -qE 'ppdev|/dev/port|set-user-id' "$work/help.out" || fail "--help describes Linux's ways"
# No line wider than 79 columns, so that none wraps in an 80-column console.
wide=$(tr -d '\r' <"$work/help.out" | awk 'length > 79')
[ -z "$wide" ] || fail "--help has lines over 79 columns:"$'\n'"$wide"
watch_in "$work/with-dll" version --version
expect_status version 0
grep -qE '^quorin-watch [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+.?$' "$work/version.out" ||
    fail "--version: $(cat "$work/version.out")"
watch_in "$work/with-dll" bad --nonsense
expect_status bad 2
[ "$(said bad | wc -l)" -eq 1 ] && said bad | grep -q "^quorin-watch: unknown option '--nonsense'" ||
    fail "a bad option: $(said bad)"
[ -s "$work/bad.out" ] && fail "a bad option wrote to stdout"
watch_in "$work/with-dll" list --list
expect_status list 1
said list | grep -q '^quorin-watch: Windows lists no parallel (LPT) port' ||
    fail "--list: $(said list)"
watch_in "$work/with-dll" device --device /dev/parport0
expect_status device 2
said device | grep -qF "quorin-watch: a device node (/dev/parportN) is a Linux port" ||
    fail "--device: $(said device)"
note "help, version, a bad option, --list, --device: as expected"

write_byte 0x78
for spelling in "/base:0xe010" "/BASE 0xe010" "/base=0xe010" "-Base 0xe010" \
    "/base 0x378 /base 0xe010"; do
    # shellcheck disable=SC2086  # the words, split on purpose
    QUORIN_FAKE_STATUS_PORT=0xe011 watch_in "$work/with-dll" spelling $spelling /duration:0.3
    expect_status spelling 0
    head -n 1 "$work/spelling.out" | grep -q ': base 0xe010 status register 0xe011 ' ||
        fail "$spelling: the header does not name 0xe011: $(head -n 1 "$work/spelling.out")"
done
for word in "/?" "/help" "-HELP"; do
    watch_in "$work/with-dll" help "$word"
    expect_status help 0
    grep -q '^usage: quorin-watch' "$work/help.out" || fail "$word shows no usage"
done
watch_in "$work/with-dll" unknown /some-word
expect_status unknown 2
[ "$(said unknown | wc -l)" -eq 1 ] && said unknown | grep -q "^quorin-watch: unknown option '/some-word'" ||
    fail "/some-word: $(said unknown)"
note "Windows' spellings: /base:, /BASE, /base=, -Base, /base twice, /?, /help; /some-word refused"

# --- 2: no DLL ----------------------------------------------------------------------------------
watch_in "$work/without-dll" refused --count 1
expect_status refused 1
said refused | grep -qF "$(basename "$port_dll")" || fail "the refusal does not name the DLL"
said refused | grep -qF "not found, neither beside the program nor in the system folder" ||
    fail "the refusal: $(said refused)"
[ -s "$work/refused.out" ] && fail "the refusal wrote to stdout"
note "no DLL: status $status"

dll_name=$(basename "$port_dll")
for fault in "in:exception 0xC0000096 (privileged instruction)" \
    "null:exception 0xC0000005 (access violation)"; do
    QUORIN_FAKE_PORT_FAULT=${fault%%:*} watch_in "$work/with-dll" faulted --duration 1
    expect_status faulted 1
    said faulted | grep -qF "Inp32(0x379) failed: ${fault#*:}" ||
        fail "Inp32 faulting (${fault%%:*}): $(said faulted | head -n 5)"
done
QUORIN_FAKE_PORT_FAULT=in QUORIN_FAKE_PORT_FAULT_FROM=100 watch_in "$work/with-dll" fault-later \
    --duration 1
expect_status fault-later 0
[ "$(said fault-later | wc -l)" -eq 1 ] && said fault-later | grep -qF \
    "quorin-watch: cannot read the parallel port status: $dll_name Inp32(0x379): exception 0xC0000096" ||
    fail "Inp32 faulting later: $(said fault-later | head -n 5)"
grep -q '^# summary' "$work/fault-later.out" || fail "Inp32 faulting later: no summary"
note "Inp32 faulting at its first call: refused; later: one line, the summary, status 0"

# --- 3: each format, parsed back ----------------------------------------------------------------
for format in text csv jsonl vcd; do
    write_byte "${states[0]}"
    rm -f "$work/$format.out"
    drive_states "$work/$format.out" &
    driver=$!
    watch_in "$work/with-dll" "$format" --format "$format" --count 3 --duration 20
    wait "$driver"
    expect_status "$format" 0
    cp "$work/$format.out" "$work/records/record.$format"
    if grep -q $'\r' "$work/$format.out"; then fail "$format: the record holds CR"; fi
    got=$(python3 - "$format" "$work/$format.out" "$here/../watch" <<'PY'
import csv, json, sys
sys.path.insert(0, sys.argv[3])
import vcd_changes
form, path = sys.argv[1], sys.argv[2]
if form == "text":
    regs = [r for _, r in vcd_changes.read_text(path)]
elif form == "csv":
    # A gap row (a loaded machine leaves them at any period) holds no state.
    regs = [int(row["register"], 16) for row in csv.DictReader(open(path))
            if row["kind"] in ("state", "change")]
elif form == "jsonl":
    lines = [json.loads(l) for l in open(path)]
    regs = [int(l["register"], 16) for l in lines if l["kind"] in ("state", "change")]
    if lines[-1]["kind"] != "summary":
        sys.exit("no summary at the end")
else:
    regs = [r for _, r in vcd_changes.sampled(vcd_changes.read_vcd(path)[0])]
print(" ".join("0x%02X" % r for r in regs))
PY
    ) || fail "$format: the record did not parse"
    want=$(printf '0x%02X ' "${states[@]}")
    [ "$got" = "${want% }" ] || fail "$format: the record holds $got, not ${want% }"
    note "$format: $got"
done

# --- 4: Ctrl-C ends a watch with its summary; --base ------------------------------------------
write_byte 0x78
(cd "$work/with-dll" && QUORIN_FAKE_STATUS_PORT=0xe011 exec "${emulator[@]}" \
    "$work/with-dll/quorin-watch.exe" /base 0xe010 >"$work/stopped.out" 2>"$work/stopped.err") &
runner=$!
# Its header says it has begun; then a few samples.
deadline=$((SECONDS + 60))
while [ ! -s "$work/stopped.out" ] && ((SECONDS < deadline)); do sleep 0.1; done
sleep 0.5
# Wine's loader becomes the program in the process started here, named after it (cut to the
# kernel's 15 characters); a look by name alone could find another test's.
if [ "$(cat "/proc/$runner/comm" 2>/dev/null)" = quorin-watch.ex ]; then
    kill -INT "$runner"
else
    fail "the process started for quorin-watch.exe is not it: $(cat "/proc/$runner/comm" 2>&1)"
fi
quorin_pid=$runner
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "Ctrl-C: exit status $quorin_status, not 0"
grep -q '^# summary: .* samples (' "$work/stopped.out" ||
    fail "Ctrl-C: no summary: $(tail -n 3 "$work/stopped.out")"
head -n 1 "$work/stopped.out" | grep -q '^# quorin-watch [^:]*: base 0xe010 status register 0xe011 ' ||
    fail "/base 0xe010: the header does not name 0xe011: $(head -n 1 "$work/stopped.out")"
note "Ctrl-C: status $quorin_status; $(grep -m 1 '^# summary' "$work/stopped.out")"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
