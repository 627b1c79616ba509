#!/usr/bin/env python3
"""Long commands in a pseudo-terminal: a global replace and a large paste,
against nano where it is installed.

The text is prose, deterministic: about 61 KB of lower-case words in lines of
up to 72 columns, LF line ends, with the word "the" exactly 781 times and no
other word holding "the" (nano's search ignores case by default; nothing else
in the text matches in either case).

Replace: each editor is started on the text in an 80x25 pseudo-terminal with
TERM=xterm-256color. The keys of the replace are typed one prompt at a time,
each after the screen has settled; the clock starts with the last key (kavrin:
the Return after the options GN; nano: A, for all, at its first question) and
stops at the last byte the editor sends before it is quiet for QUIET seconds.

Paste: each editor is started on a new file and sent the text as one
bracketed paste; the clock runs from the first byte written to the last byte
the editor sends before it is quiet.

Runs alternate between the editors; the medians are printed, with the ratio.

    bench/long_commands.py [--runs N] [--program build/kavrin] [--no-nano]
"""

import argparse
import fcntl
import os
import random
import select
import shutil
import statistics
import struct
import tempfile
import termios
import time

COLS, ROWS = 80, 25
QUIET = 0.25
WORDS = ("a an and as at be but by can do each for from had have he her his if in is it its"
         " may more most new no not now of on one or our out said she so some such than that"
         " this to up very was we were what when which who will with would you word line page"
         " block screen cursor window keyboard file record value memory letter program error"
         " number count total start first again below above quickly carefully because while"
         " meanwhile afterwards however evening morning window paper river mountain garden").split()


def prose(the_count=781, size=61_000, seed=7):
    """Lines of words; exactly the_count of them are "the"."""
    rng = random.Random(seed)
    words = []
    length = 0
    while length < size:
        w = rng.choice(WORDS)
        words.append(w)
        length += len(w) + 1
    for i in rng.sample(range(len(words)), the_count):
        words[i] = "the"
    lines, line = [], ""
    for w in words:
        if len(line) + 1 + len(w) > 72:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    lines.append(line)
    text = "\n".join(lines) + "\n"
    assert text.count("the") == the_count and text.lower().count("the") == the_count
    return text.encode()


class Pty:
    def __init__(self, argv):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {"TERM": "xterm-256color", "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "HOME": tempfile.gettempdir()}
        self.pid = os.posix_spawn(
            argv[0], argv, env,
            file_actions=[(os.POSIX_SPAWN_DUP2, slave, 0), (os.POSIX_SPAWN_DUP2, slave, 1),
                          (os.POSIX_SPAWN_DUP2, slave, 2), (os.POSIX_SPAWN_CLOSE, self.master)],
            setsid=True)
        os.close(slave)
        self.seen = b""

    def settle(self, quiet=QUIET, limit=10.0):
        """Reads until nothing comes for `quiet` seconds; gives the time of
        the last byte read (or None when nothing came)."""
        last = None
        end = time.monotonic() + limit
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready:
                return last
            data = os.read(self.master, 65536)
            last = time.perf_counter()
            if not data:
                return last
            self.seen = (self.seen + data)[-200_000:]
        return last

    def send_all(self, data):
        """Writes all of data, reading what comes meanwhile so that neither
        side blocks."""
        view = memoryview(data)
        while view:
            ready_r, ready_w, _ = select.select([self.master], [self.master], [], 5)
            if ready_r:
                self.seen = (self.seen + os.read(self.master, 65536))[-200_000:]
            if ready_w:
                n = os.write(self.master, view[:4096])
                view = view[n:]

    def end(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.master)


def replace_run(argv, steps, last_key, check):
    p = Pty(argv)
    p.settle()
    for keys in steps:
        os.write(p.master, keys)
        p.settle(quiet=0.1)
    p.seen = b""
    t0 = time.perf_counter()
    os.write(p.master, last_key)
    stop = p.settle()
    ok = check in p.seen
    p.end()
    if stop is None or not ok:
        raise SystemExit(f"{argv[0]}: the replace did not finish as expected")
    return (stop - t0) * 1000


def paste_run(argv):
    p = Pty(argv)
    p.settle()
    text = prose().replace(b"\n", b"\r")  # a terminal sends CR for a line end
    t0 = time.perf_counter()
    p.send_all(b"\x1b[200~" + text + b"\x1b[201~")
    stop = p.settle()
    p.end()
    return (stop - t0) * 1000


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--program", default="build/kavrin")
    ap.add_argument("--no-nano", action="store_true")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    nano = None if args.no_nano else shutil.which("nano")
    work = tempfile.mkdtemp(prefix="kavrin-long-")
    text = prose()
    path = os.path.join(work, "prose.txt")

    def fresh(name="prose.txt"):
        with open(path, "wb") as f:
            f.write(text)
        return path

    kavrin_steps = [b"\x11\x01", b"the\r", b"THE\r", b"GN"]  # ^Q^A, find, replace, options
    nano_steps = [b"\x1c", b"the\r", b"THE\r"]  # ^\, find, replace; then A at the question
    figures = {"kavrin replace": [], "nano replace": [], "kavrin paste": [], "nano paste": []}
    for i in range(args.runs):
        figures["kavrin replace"].append(
            replace_run([program, fresh()], kavrin_steps, b"\r", b"THE"))
        new = os.path.join(work, f"k{i}.txt")
        figures["kavrin paste"].append(paste_run([program, new]))
        if nano:
            nano_argv = [nano, "--ignorercfiles", "--restricted"]
            figures["nano replace"].append(
                replace_run(nano_argv + [fresh()], nano_steps, b"a", b"Replaced 781"))
            figures["nano paste"].append(paste_run(nano_argv + [os.path.join(work, f"n{i}.txt")]))
    shutil.rmtree(work, ignore_errors=True)
    print(f"text: {len(text):,} bytes, {text.count(b'the')} x \"the\"; {args.runs} runs,"
          f" 80x25 pty, quiet after {QUIET * 1000:.0f} ms")
    med = {k: statistics.median(v) for k, v in figures.items() if v}
    for k, v in figures.items():
        if v:
            print(f"{k}: median {med[k]:.2f} ms (min {min(v):.2f}, max {max(v):.2f})")
    if nano:
        print(f"replace against nano: {med['kavrin replace'] / med['nano replace']:.2f}x;"
              f" paste against nano: {med['kavrin paste'] / med['nano paste']:.2f}x")
    else:
        print("nano: not installed, no comparison")


if __name__ == "__main__":
    main()
