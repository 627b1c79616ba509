#!/usr/bin/env python3
"""kavrin-make on a large build log against a plain scan of the same log.

Writes two logs of 1,000,000 lines (about 55 MB) with 10,000 GCC errors in
them, each with its excerpt and note, over 500 source files that exist:

  plain:  the lines between the errors are compiler commands, with no colon;
  colons: every line between the errors has colons (libtool's "libtool:
          compile:" lines), so that each one must be looked at as a place.

For each log, side by side in one run, it times `grep -c ': error:' LOG` and
kavrin-make -f LOG in an 80x25 pseudo-terminal up to its first screen: the
first error's message on the message row and the help line on row 25. Then
it sends Alt-Q and waits for the end. RUNS runs each, medians printed, with
the ratio of the two.

    bench/make_log.py [--runs N] [--program build/kavrin-make] [--keep DIR]
                      [--also OTHER-PROGRAM]
"""

import argparse
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

LINES = 1_000_000
ERRORS = 10_000
FILES = 500


def write_sources(root):
    os.makedirs(os.path.join(root, "src"), exist_ok=True)
    for i in range(FILES):
        with open(os.path.join(root, "src", f"module_{i}.c"), "w") as f:
            for n in range(1, 31):
                f.write(f"int f_{n}(int x) {{ return y + compute_value(x) * {n}; }}\n")


def write_log(path, colons):
    every = LINES // ERRORS
    with open(path, "w") as f:
        out = []
        for block in range(ERRORS):
            name = f"src/module_{block % FILES}.c"
            line = block % 30 + 1
            out.append(f"{name}: In function \u2018f_{line}\u2019:\n")
            out.append(f"{name}:{line}:32: error: \u2018y\u2019 undeclared "
                       "(first use in this function)\n")
            out.append(f"{line:5} | int f_{line}(int x) {{ return y + compute_value(x); }}\n")
            out.append("      |                                ^\n")
            out.append(f"{name}:{line}:32: note: each undeclared identifier is reported only "
                       "once for each function it appears in\n")
            for k in range(every - 5):
                n = block * every + k
                if colons:
                    out.append(f"libtool: compile:  gcc -O2 -g -c src/m{n % FILES}.c -o m{n}.o\n")
                else:
                    out.append(f"gcc -Wall -O2 -g -pipe -c -o obj/m{n}.o src/m{n % FILES}.c\n")
            if len(out) > 100_000:
                f.writelines(out)
                out = []
        f.writelines(out)


def grep_run(log):
    start = time.perf_counter()
    subprocess.run(["grep", "-c", ": error:", log], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def make_run(program, log, cwd):
    pid, fd = os.forkpty() if hasattr(os, "forkpty") else __import__("pty").fork()
    if pid == 0:
        os.chdir(cwd)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ["PATH"],
               "HOME": cwd}
        os.execve(program, [program, "-f", log], env)
    start = time.perf_counter()
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    first = None
    while first is None:
        r, _, _ = select.select([fd], [], [], 30)
        if not r:
            raise RuntimeError("no first screen: " + seen[-400:].decode(errors="replace"))
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            raise RuntimeError("ended early: " + seen[-400:].decode(errors="replace"))
        seen += chunk
        if b"Error 1: " in seen and b"KAVRIN-MAKE:" in seen:
            first = time.perf_counter() - start
    os.write(fd, b"\x1bq")  # Alt-Q: leave the rest
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], 0.5)
        try:
            if r and not os.read(fd, 65536):
                break
        except OSError:
            break
    else:
        os.kill(pid, 9)  # a program without Alt-Q
    os.waitpid(pid, 0)
    os.close(fd)
    return first


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--program", default="build/kavrin-make")
    ap.add_argument("--keep", help="write the logs and sources here and keep them")
    ap.add_argument("--also", help="a second kavrin-make (an older build) timed in the same runs")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    root = args.keep or tempfile.mkdtemp(prefix="kavrin-make-bench-")
    try:
        write_sources(root)
        logs = {"plain": os.path.join(root, "plain.log"), "colons": os.path.join(root, "colons.log")}
        write_log(logs["plain"], colons=False)
        write_log(logs["colons"], colons=True)
        for kind, log in logs.items():
            size = os.path.getsize(log)
            grep_run(log)  # into the page cache
            make_run(program, log, root)
            g, m, o = [], [], []
            for _ in range(args.runs):
                g.append(grep_run(log))
                m.append(make_run(program, log, root))
                if args.also:
                    o.append(make_run(os.path.abspath(args.also), log, root))
            gm, mm = statistics.median(g), statistics.median(m)
            print(f"{kind:7} {LINES:,} lines, {size / 1e6:.1f} MB, {ERRORS:,} errors: "
                  f"grep -c {gm * 1e3:.1f} ms, kavrin-make first screen {mm * 1e3:.1f} ms "
                  f"(min {min(m) * 1e3:.1f}, max {max(m) * 1e3:.1f}): {mm / gm:.2f}x")
            if o:
                om = statistics.median(o)
                print(f"{'':7} {args.also}: {om * 1e3:.1f} ms: {om / gm:.2f}x")
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
