#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# quorin-watch writing to a pipe whose reader does not keep up, on the simulated port with every
# line changing every millisecond (a pipe's 64 KiB fill in well under a second):
#   stop SIGNAL FORMAT  the reader stops reading; once the pipe is full and the watch waits, SIGNAL
#                       goes to its process group. The watch must end at once with status 1, a
#                       word and the summary (its elapsed time the real one: the sampler went on
#                       while the output waited) on stderr, the pipe holding whole lines only, and
#                       every change the summary counts either in the pipe or told as not written.
#   nonblocking         the pipe is O_NONBLOCK and the reader pauses 1 s: the watch waits for it
#                       and ends at its duration with status 0, every line whole, the summary last.
#   duration            --duration 1 and a reader that never reads: the sampling still ends at
#                       1 s (the summary's seconds, within 10 ms); a SIGINT 2.5 s in ends the
#                       wait for the reader with status 1, the summary on stderr counting the
#                       changes that wait.
#   overflow            --buffer 128KiB (4096 changes) and a reader that pauses 5.5 s while a
#                       change comes every millisecond: the buffer fills and the record says so in
#                       place; every change the summary counts is recorded or counted dropped.
# Usage: slow_reader.py DEMO SIMPORT WATCH PORTFILE stop INT|TERM text|jsonl
#        slow_reader.py DEMO SIMPORT WATCH PORTFILE nonblocking|duration|overflow
import fcntl
import json
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time


def fail(why):
    print("FAIL: slow reader (%s): %s" % (" ".join(sys.argv[5:]), why), file=sys.stderr)
    sys.exit(1)


def in_pipe(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]


def read_all(fd):
    os.set_blocking(fd, True)
    chunks = []
    while True:
        chunk = os.read(fd, 65536)
        if not chunk:
            return b"".join(chunks)
        chunks.append(chunk)


def start(argv, watch_args, stdout, err):
    demo, simport, watch, port = argv[1:5]
    return subprocess.Popen(
        [demo, "--simport", simport, "--file", port, "--pattern", "alternate 1", watch,
         "--period", "1"] + watch_args,
        stdout=stdout, stderr=err, start_new_session=True)


def summary_seconds(text, fmt):
    for line in text.splitlines():
        if fmt == "jsonl" and line.startswith('{"kind":"summary"'):
            return json.loads(line)["seconds"]
        if fmt == "text" and line.startswith("# summary: "):
            return float(line.split()[2])
    return None


def summary_changes(text, fmt):
    for line in text.splitlines():
        if fmt == "jsonl" and line.startswith('{"kind":"summary"'):
            return json.loads(line)["changes"]
        if fmt == "text" and line.startswith("# summary: "):
            return int(re.search(r" ([0-9]+) changes,", line).group(1))
    return None


def stop(argv, name, fmt):
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as err:
        watch = start(argv, ["--format", fmt], write_end, err)
        os.close(write_end)
        deadline = time.monotonic() + 20
        # Full: nothing more has come for half a second, while a line is due every millisecond.
        held, since = -1, time.monotonic()
        while held <= 0 or time.monotonic() - since < 0.5:
            if in_pipe(read_end) != held:
                held, since = in_pipe(read_end), time.monotonic()
            if time.monotonic() > deadline or watch.poll() is not None:
                os.killpg(watch.pid, signal.SIGKILL)
                fail("the pipe never filled (%d bytes)" % held)
            time.sleep(0.02)
        os.killpg(watch.pid, getattr(signal, "SIG" + name))
        try:
            status = watch.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(watch.pid, signal.SIGKILL)
            fail("SIG%s did not end the wait for the pipe" % name)
        err.seek(0)
        said = err.read().decode(errors="replace")
    out = read_all(read_end).decode(errors="replace")
    if status != 1:
        fail("status %s, not 1; stderr: %s" % (status, said))
    word = re.search(r"stopped while standard output was not being read: ([0-9]+) changes? "
                     r"(?:was|were) not written; the summary follows here", said)
    if not word:
        fail("no word on stderr: %r" % said)
    seconds = summary_seconds(said, fmt)
    if seconds is None:
        fail("no summary on stderr: %r" % said)
    if summary_seconds(out, fmt) is not None:
        fail("a summary on the pipe that nobody reads")
    if not out.endswith("\n"):
        fail("the pipe ends inside a line: %r" % out[-80:])
    last = out.splitlines()[-1]
    last_seconds = json.loads(last)["seconds"] if fmt == "jsonl" else float(last.split()[1])
    written = sum(1 for line in out.splitlines()
                  if (fmt == "jsonl" and '"kind":"change"' in line) or
                  (fmt == "text" and not line.startswith("#") and "(at start)" not in line))
    seen = summary_changes(said, fmt)
    if written + int(word.group(1)) != seen:
        fail("%d changes in the pipe and %s told not written, but the summary counts %s"
             % (written, word.group(1), seen))
    # The run lasted until the stop, half a second after its last line: not the last line's time.
    if not last_seconds + 0.4 <= seconds <= last_seconds + 3:
        fail("the summary says %.3f s; the last line came at %.3f s and the stop 0.5 s after"
             % (seconds, last_seconds))


def nonblocking(argv):
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    with tempfile.TemporaryFile() as err:
        watch = start(argv, ["--format", "jsonl", "--duration", "2"], write_end, err)
        os.close(write_end)
        time.sleep(1)
        out = read_all(read_end).decode()
        try:
            status = watch.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(watch.pid, signal.SIGKILL)
            fail("it did not end at its duration")
        err.seek(0)
        said = err.read().decode(errors="replace")
    if status != 0 or said:
        fail("status %s; stderr: %r" % (status, said))
    lines = [json.loads(line) for line in out.splitlines()]
    if not out.endswith("\n") or lines[-1]["kind"] != "summary":
        fail("the output does not end with the summary: %r" % out[-200:])
    changes = [line for line in lines if line["kind"] == "change"]
    if len(changes) < 100:
        fail("only %d changes written" % len(changes))


def never_read(argv):
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as err:
        watch = start(argv, ["--format", "jsonl", "--duration", "1"], write_end, err)
        os.close(write_end)
        time.sleep(2.5)
        if watch.poll() is not None:
            fail("it ended (status %s) while the reader had not read" % watch.returncode)
        os.killpg(watch.pid, signal.SIGINT)
        try:
            status = watch.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(watch.pid, signal.SIGKILL)
            fail("SIGINT did not end the wait for the reader")
        err.seek(0)
        said = err.read().decode(errors="replace")
    os.close(read_end)
    if status != 1:
        fail("status %s, not 1; stderr: %s" % (status, said))
    word = re.search(r"stopped while standard output was not being read: ([0-9]+) changes? "
                     r"(?:was|were) not written", said)
    summary = [json.loads(line) for line in said.splitlines() if line.startswith('{"kind":"summary"')]
    if not word or not summary:
        fail("no word or no summary on stderr: %r" % said)
    summary = summary[0]
    if not 1.0 <= summary["seconds"] <= 1.010:
        fail("the sampling lasted %.6f s, not 1 s" % summary["seconds"])
    if summary["changes_waiting"] != int(word.group(1)) or summary["changes_waiting"] < 500:
        fail("%s changes told waiting, the summary says %s" % (word.group(1),
                                                                summary["changes_waiting"]))


def overflow(argv):
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as err:
        watch = start(argv, ["--format", "jsonl", "--duration", "6", "--buffer", "128KiB"],
                      write_end, err)
        os.close(write_end)
        time.sleep(5.5)
        out = read_all(read_end).decode()
        status = watch.wait(timeout=20)
        err.seek(0)
        said = err.read().decode(errors="replace")
    if status != 0 or said:
        fail("status %s; stderr: %r" % (status, said))
    lines = [json.loads(line) for line in out.splitlines()]
    summary = lines[-1]
    overflows = [line for line in lines if line["kind"] == "overflow"]
    changes = sum(1 for line in lines if line["kind"] == "change")
    if summary["kind"] != "summary" or not overflows:
        fail("no overflow, or no summary at the end: %r" % out[-300:])
    dropped = sum(line["changes_dropped"] for line in overflows)
    if dropped != summary["changes_dropped"] or summary["overflows"] != len(overflows):
        fail("the overflows drop %d changes in %d spells, the summary says %d in %d"
             % (dropped, len(overflows), summary["changes_dropped"], summary["overflows"]))
    if changes + dropped != summary["changes"]:
        fail("%d changes recorded and %d dropped, the summary counts %d"
             % (changes, dropped, summary["changes"]))
    for before, line in zip(lines, lines[1:]):
        if before["kind"] == "overflow" and line["kind"] == "change" and \
                line["register"] == before["register"]:
            fail("the change after an overflow repeats the state at its end: %r" % line)


if sys.argv[5] == "stop":
    stop(sys.argv, sys.argv[6], sys.argv[7])
elif sys.argv[5] == "duration":
    never_read(sys.argv)
elif sys.argv[5] == "overflow":
    overflow(sys.argv)
else:
    nonblocking(sys.argv)
