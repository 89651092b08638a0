#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a quorin-watch whose standard output nobody reads, stops it, and says what it sampled.

usage: never_read.py STOP_AFTER_S WATCH_COMMAND...

The command (quorin-watch with --duration and --format jsonl) writes into a pipe that is never
read; STOP_AFTER_S seconds after its start it gets SIGINT. Prints NAME=VALUE lines: its exit
status, how long the sampler ran (the summary's seconds, on its standard error) and how many
changes waited unwritten.
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time


def main(stop_after, command):
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as err:
        watch = subprocess.Popen(command, stdout=write_end, stderr=err, start_new_session=True)
        os.close(write_end)
        time.sleep(stop_after)
        os.killpg(watch.pid, signal.SIGINT)
        status = watch.wait(timeout=30)
        err.seek(0)
        said = err.read().decode(errors="replace")
    os.close(read_end)
    summary = next((json.loads(line) for line in said.splitlines()
                    if line.startswith('{"kind":"summary"')), None)
    print("status=%d" % status)
    if summary:
        print("sampled_s=%s" % summary["seconds"])
        print("changes_waiting=%d" % summary["changes_waiting"])
        print("changes=%d" % summary["changes"])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.split("\n\n")[1])
    main(float(sys.argv[1]), sys.argv[2:])
