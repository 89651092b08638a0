# SPDX-License-Identifier: MIT
"""The changes a VCD record holds, read as any VCD (quorin-watch's, sigrok-cli's, fst2vcd's), and
the comparisons vcd_viewers_test.sh makes with them.

  compare A.vcd B.vcd ... [--text T.txt]   the same changes of the pins and the marks (gap,
                                           pin10_counted) and the same end in every dump, and the
                                           same states as the text record T, at times close to its
                                           own
  compare A --same-states B.vcd [--replay-said R]
                                           B (a watch of A replayed) holds A's states after its own
                                           first, spaced as A's; A is a record in any format, told
                                           by its name's ending (.txt or .text, .csv, .jsonl, .vcd);
                                           R holds what the replay said (how late it wrote)
  marks A.vcd                              prints how often each mark rises, "gap 2 overflow 0
                                           pin10_counted 1 window 0 trigger 0"
  first-change                             reads a dump on stdin until its first change after the
                                           start, prints it, and fails if it takes 10 s
"""
import csv
import json
import re
import select
import sys
import time

# The five wires by name, as the register bit each carries and whether it is inverted.
WIRES = {
    "pin10_nAck": (0x40, False),
    "pin11_nBusy": (0x80, False),
    "pin11_Busy": (0x80, True),
    "pin12_PError": (0x20, False),
    "pin13_Select": (0x10, False),
    "pin15_nFault": (0x08, False),
}
# The wires that mark stretches of the record: a gap in the sampling, a full capture buffer, pulses
# counted by interrupt, a trigger's window and its firings.
MARKS = ("gap", "overflow", "pin10_counted", "window", "trigger")
UNITS = {"s": 10**9, "ms": 10**6, "us": 10**3, "ns": 1, "ps": 10**-3, "fs": 10**-6}
# Times agree this closely between two watches of one port, each sampling every 2 ms, or a watch
# and the record it watches replayed, on an idle machine. A busy one holds a watch up for longer
# now and then, and each record says for how long at most: each watch sees a change up to its
# longest interval between samples after it came, and a replay writes it up to its latest write
# late, so the spacing of two changes may be off by the sum of those (close_ns).
CLOSE_NS = 10 * 10**6


def largest_interval_ns(path):
    """The longest interval between samples that a quorin-watch record's summary names."""
    found = re.search(r"from sample to sample: .*? largest ([0-9.]+) (us|ms)", open(path).read())
    if not found:
        raise SystemExit("%s: no summary naming the largest interval between samples" % path)
    return round(float(found.group(1)) * (10**3 if found.group(2) == "us" else 10**6))


def replay_late_ns(path):
    """How late the replay that `path` holds the words of says its latest write came."""
    found = re.search(r"the latest write came ([0-9.]+) ms after its time", open(path).read())
    if not found:
        raise SystemExit("%s: the replay did not say how late it wrote" % path)
    return round(float(found.group(1)) * 10**6)


def close_ns(*delays_ns):
    return max(CLOSE_NS, sum(delays_ns))


def only_comments(tokens):
    """Whether `tokens` are $comment ... $end blocks and nothing else."""
    i = 0
    while i < len(tokens):
        if tokens[i] != "$comment" or "$end" not in tokens[i:]:
            return False
        i = tokens.index("$end", i) + 1
    return True


def read_vcd(path):
    """[(ns, register, marks)] for the state at start and every change (marks: the names of the
    marks that are 1), and the last stamp in ns."""
    tokens = open(path).read().split()
    ids, values, scale = {}, {}, None
    states, last_ns, now, pending = [], 0, 0, False
    i = 0

    def close_stamp():
        register = 0
        for ident, name in ids.items():
            if name in WIRES and values.get(ident, False) != WIRES[name][1]:
                register |= WIRES[name][0]
        marks = tuple(name for ident, name in ids.items() if name in MARKS and values.get(ident))
        if not states or states[-1][1:] != (register, marks):
            states.append((now, register, marks))

    while i < len(tokens):
        token = tokens[i]
        if token.startswith("$") and token not in ("$dumpvars", "$dumpall", "$dumpon", "$end"):
            end = tokens.index("$end", i)
            words = tokens[i + 1:end]
            if token == "$var":
                if words[2] in ids:
                    raise SystemExit("%s: identifier %s twice" % (path, words[2]))
                if words[3] not in WIRES and words[3] not in MARKS:
                    raise SystemExit("%s: a wire named %s" % (path, words[3]))
                ids[words[2]] = words[3]
            elif token == "$timescale":
                text = "".join(words)
                digits = text.rstrip("munpfs")
                scale = int(digits) * UNITS[text[len(digits):]]
            elif token == "$comment" and pending and not only_comments(tokens[end + 1:]):
                # Only the summary (a comment a line) may follow the values: a reader may stop at
                # a comment.
                raise SystemExit("%s: a $comment among the values, before %s" % (
                    path, " ".join(tokens[end + 1:end + 4])))
            i = end + 1
            continue
        if token.startswith("#"):
            if scale is None:
                raise SystemExit("%s: %s before any $timescale" % (path, token))
            if pending:
                close_stamp()
            stamp = int(token[1:]) * scale
            if stamp < now:
                raise SystemExit("%s: time goes back at %s" % (path, token))
            now, last_ns, pending = stamp, stamp, True
        elif token[0] in "01" and token[1:] in ids:
            values[token[1:]] = token[0] == "1"
        elif token not in ("$dumpvars", "$dumpall", "$dumpon", "$end"):
            raise SystemExit("%s: unexpected %r" % (path, token))
        i += 1
    if pending:
        close_stamp()
    pins = [name for name in ids.values() if name in WIRES]
    if len(pins) != 5:
        raise SystemExit("%s: %d wires of pins, not 5" % (path, len(pins)))
    return states, last_ns


def sampled(states):
    """[(ns, register)]: the states that were sampled, as replay writes them: none while pulses
    counted by interrupt are drawn, none that only a mark changed."""
    out = []
    for ns, register, marks in states:
        if "pin10_counted" not in marks and (not out or out[-1][1] != register):
            out.append((ns, register))
    return out


def read_text(path):
    rows = []
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        words = line.split()
        rows.append((round(float(words[1]) * 1e9), int(words[2], 16) & 0xF8))
    return rows


def read_states(path):
    """[(ns, register's five bits)] of the states a record in any format holds, as replay reads
    them: the sampled ones, gaps and counted pulses left out."""
    if path.endswith(".vcd"):
        return sampled(read_vcd(path)[0])
    if path.endswith((".txt", ".text")):
        return read_text(path)
    if path.endswith(".csv"):
        rows = [row for row in csv.DictReader(l for l in open(path) if not l.startswith("#"))
                if row["kind"] in ("state", "change")]
    else:
        rows = [row for row in map(json.loads, open(path)) if row["kind"] in ("state", "change")]
    return [(round(float(row["seconds"]) * 1e9), int(row["register"], 16) & 0xF8) for row in rows]


def shown(states):
    """"0.040000:0x18+gap ...": each state's time, register and the marks that are 1."""
    # A JSON Lines record's states carry no marks.
    return " ".join("%.6f:0x%02X%s" % (ns / 1e9, register,
                                       "".join("+" + m for m in (marks[0] if marks else ())))
                    for ns, register, *marks in states)


def without_short(states, shortest_ns):
    """[(ns, register)] without the states that lasted less than `shortest_ns` (the last lasts),
    those equal to the one kept before them joined to it."""
    kept = []
    for (ns, register), after in zip(states, states[1:] + [None]):
        if (after is None or after[0] - ns >= shortest_ns) and (not kept or kept[-1][1] != register):
            kept.append((ns, register))
    return kept


def compare(args):
    bad = []
    if "--same-states" in args:
        first, replayed = read_states(args[0]), sampled(read_vcd(args[2])[0])[1:]
        late = replay_late_ns(args[args.index("--replay-said") + 1]) if "--replay-said" in args else 0
        largest = largest_interval_ns(args[2])
        close = close_ns(late, largest)
        # A state of the record shorter than the watch's longest interval and the replay's
        # lateness can fall between two of its samples: it is seen, or the watch saw the record
        # without such states.
        wanted = [w for w in (first, without_short(first, largest + late))
                  if [r for _, r in replayed] == [r for _, r in w]]
        if not wanted:
            bad.append("the replay's watch saw %s, not %s" % (shown(replayed), shown(first)))
        else:
            for (a, _), (b, reg) in zip(wanted[0], replayed):
                if abs((b - replayed[0][0]) - (a - wanted[0][0][0])) > close:
                    bad.append("0x%02X replayed at +%.6f s, not +%.6f s (within %.3f ms)" % (
                        reg, (b - replayed[0][0]) / 1e9, (a - wanted[0][0][0]) / 1e9, close / 1e6))
    else:
        text = None
        if "--text" in args:
            at = args.index("--text")
            close = close_ns(largest_interval_ns(args[at + 1]), largest_interval_ns(args[0]))
            text, args = read_text(args[at + 1]), args[:at] + args[at + 2:]
        dumps = [(path, read_vcd(path)) for path in args]
        path, (states, end) = dumps[0]
        if len(states) < 2:
            bad.append("%s holds no change" % path)
        for other, (other_states, other_end) in dumps[1:]:
            if other_states != states or other_end != end:
                bad.append("%s reads as %s, end %d; %s as %s, end %d" % (
                    other, shown(other_states), other_end, path, shown(states), end))
        if text is not None:
            # The two watches start a moment apart: one may see a step of the walk as a change
            # that the other takes as its state at start. Align on that, and compare what both saw
            # (each stops after its own --count of changes).
            ours = sampled(states)
            if len(text) > 1 and len(ours) > 1:
                if ours[1][1] == text[0][1] and ours[0][1] != text[0][1]:
                    ours = ours[1:]
                elif text[1][1] == ours[0][1] and text[0][1] != ours[0][1]:
                    text = text[1:]
            common = min(len(text), len(ours))
            text, ours = text[:common], ours[:common]
            if common < 2:
                bad.append("the text record and the VCD share no change")
            if [r for _, r in text] != [r for _, r in ours]:
                bad.append("the text record holds %s, the VCD %s" % (shown(text), shown(ours)))
            # Each counts from its own start: the changes' spacing is what both must agree on.
            for (a, reg), (b, _) in zip(text[1:], ours[1:]):
                if abs((a - text[1][0]) - (b - ours[1][0])) > close:
                    bad.append("0x%02X at %.6f s in the text, %.6f s in the VCD (within %.3f ms)" % (
                        reg, a / 1e9, b / 1e9, close / 1e6))
    for b in bad:
        print("FAIL: " + b, file=sys.stderr)
    return 1 if bad else 0


def first_change():
    """The first change of a pin after the start: a mark's (a gap on a loaded machine) is not one."""
    deadline = time.monotonic() + 10
    started, seen, pins = False, [], set()
    buffered = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sys.stdin], [], [], deadline - time.monotonic())
        if not ready:
            break
        chunk = sys.stdin.buffer.read1(4096)
        if not chunk:
            break
        buffered += chunk
        *lines, buffered = buffered.split(b"\n")
        for line in (l.decode() for l in lines):
            words = line.split()
            if words[:1] == ["$var"] and len(words) > 4 and words[4] in WIRES:
                pins.add(words[3])
            if line.startswith("#") and line != "#0":
                started, seen = True, [line]
            elif started and line[:1] in "01" and line[1:] in pins:
                seen.append(line)
                print("\n".join(seen))
                return 0
    print("no change came within 10 s; seen so far: %r" % buffered[-200:])
    return 1


def marks(path):
    states = read_vcd(path)[0]
    rises = {mark: 0 for mark in MARKS}
    for before, after in zip(states, states[1:]):
        for mark in set(after[2]) - set(before[2]):
            rises[mark] += 1
    print(" ".join("%s %d" % item for item in rises.items()))
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["compare"]:
        sys.exit(compare(sys.argv[2:]))
    if sys.argv[1:2] == ["marks"]:
        sys.exit(marks(sys.argv[2]))
    if sys.argv[1:2] == ["first-change"]:
        sys.exit(first_change())
    sys.exit(__doc__)
