#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# quorin-watch writing to a pipe whose reader does not keep up, on the simulated port with every
# line changing every millisecond (a pipe's 64 KiB fill in well under a second):
#   stop SIGNAL FORMAT  the reader stops reading; once the pipe is full and the watch waits, SIGNAL
#                       goes to its process group. The watch must end at once with status 1, a
#                       word and the summary (its elapsed time the real one) on stderr, and the
#                       pipe holding whole lines only.
#   nonblocking         the pipe is O_NONBLOCK and the reader pauses 1 s: the watch waits for it
#                       and ends at its duration with status 0, every line whole, the summary last.
# Usage: slow_reader.py DEMO SIMPORT WATCH PORTFILE stop INT|TERM text|jsonl
#        slow_reader.py DEMO SIMPORT WATCH PORTFILE nonblocking
import fcntl
import json
import os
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
    if "stopped while standard output was not being read: a line was not written; " \
       "the summary follows here" not in said:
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


if sys.argv[5] == "stop":
    stop(sys.argv, sys.argv[6], sys.argv[7])
else:
    nonblocking(sys.argv)
