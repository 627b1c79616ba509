#!/usr/bin/env python3
"""Key latency through a pseudo-terminal: the time from writing a key's bytes
to the read after which the screen shows the key's effect.

Starts the editor on a copy of FILE in an 80x25 pseudo-terminal with
TERM=xterm-256color (as bench/startup.py does, whose terminal model it uses)
and waits for the first complete screen. Then, one key at a time, each sent
only after the previous one has shown:

  - typed letters: the status row's column must grow by one;
  - Right and Left as xterm sends them (ESC [ C, ESC [ D), in turn: the
    column must move there and back.

Prints the median and the range of each kind. The copy is thrown away.

    bench/key_latency.py [--keys N] [--program build/kavrin] FILE
"""

import argparse
import os
import re
import select
import shutil
import signal
import statistics
import tempfile
import time

from startup import ROWS, Screen, spawn_on_pty

STATUS_COL = re.compile(r"Col\s+(\d+)")


def column(screen):
    m = STATUS_COL.search(screen.text(0))
    return int(m.group(1)) if m else None


def wait_for(master, screen, want, limit=5.0):
    """Reads until column(screen) == want; the time of that read."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        data = os.read(master, 65536)
        stamp = time.perf_counter()
        if not data:
            break
        screen.feed(data)
        if column(screen) == want:
            return stamp
    raise SystemExit(f"the column did not become {want}:\n" +
                     "\n".join(screen.text(r) for r in range(ROWS)))


def run(program, path, keys):
    pid, master = spawn_on_pty([program, path])
    screen = Screen()
    typed, moved = [], []
    try:
        wait_for(master, screen, 1)
        col = 1
        for i in range(keys):
            os.write(master, bytes([ord("a") + i % 26]))
            t0 = time.perf_counter()
            col += 1
            typed.append(wait_for(master, screen, col) - t0)
        for i in range(keys):
            right = i % 2 == 0
            os.write(master, b"\x1b[C" if right else b"\x1b[D")
            t0 = time.perf_counter()
            col += 1 if right else -1
            moved.append(wait_for(master, screen, col) - t0)
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
    return typed, moved


def report(what, times):
    ms = [t * 1000 for t in times]
    print(f"{what}: median {statistics.median(ms) * 1000:.0f} us"
          f" (min {min(ms) * 1000:.0f}, max {max(ms) * 1000:.0f}), {len(ms)} keys")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--keys", type=int, default=120, help="keys of each kind (at most 120)")
    ap.add_argument("--program", default="build/kavrin")
    ap.add_argument("file")
    args = ap.parse_args()
    keys = min(args.keys, 120)  # the typed line stays within the line buffer
    scratch = tempfile.mkdtemp(prefix="kavrin-latency-")
    try:
        copy = os.path.join(scratch, os.path.basename(args.file))
        shutil.copyfile(args.file, copy)
        typed, moved = run(os.path.abspath(args.program), copy, keys)
    finally:
        shutil.rmtree(scratch)
    print(f"80x25 pty, TERM=xterm-256color, {args.program}")
    report("typed letter to its column on the status row", typed)
    report("Right or Left (ESC [ C, ESC [ D) to its column", moved)


if __name__ == "__main__":
    main()
