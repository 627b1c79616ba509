#!/usr/bin/env python3
"""Whole-program figures: time from start to the first complete screen, the
bytes of that screen, and peak resident memory.

Starts the editor on FILE in an 80x25 pseudo-terminal with
TERM=xterm-256color, reads what it sends through a small terminal model, and
stops the clock at the read after which the status row, the last text row
(the file's 23rd line as the window shows it) and the help line are all on the
screen. Then it reads VmHWM from /proc/PID/status, sends ^K^D and waits for
the program to end. Repeats RUNS times and prints the median (and the range).

Each run is followed by one of the floor, bench/floor.c built static: a C
program that writes one byte and waits for one back. Its time to that byte and
its VmHWM give the ratios, both from the same run.

    bench/startup.py [--runs N] [--program build/kavrin] [--no-floor] FILE
"""

import argparse
import os
import re
import select
import statistics
import struct
import sys
import termios
import fcntl
import time

COLS, ROWS = 80, 25


class Screen:
    """Just enough of a terminal for what the editor sends: text, cursor
    moves, erases, scroll regions and scrolls. Attributes are ignored."""

    def __init__(self):
        self.rows = [[" "] * COLS for _ in range(ROWS)]
        self.r = self.c = 0
        self.top, self.bottom = 0, ROWS - 1
        self.pending = b""
        self.bytes = 0

    def text(self, row):
        return "".join(self.rows[row])

    def _scroll(self, n, up=True):
        for _ in range(n):
            if up:
                del self.rows[self.top]
                self.rows.insert(self.bottom, [" "] * COLS)
            else:
                del self.rows[self.bottom]
                self.rows.insert(self.top, [" "] * COLS)

    def _csi(self, params, final):
        private = params.startswith("?")
        nums = [int(p) if p.isdigit() else 0 for p in params.lstrip("?").split(";")] if params else []
        n = nums[0] if nums and nums[0] > 0 else 1
        if private:
            return
        if final in "Hf":
            self.r = min(max((nums[0] if nums and nums[0] else 1) - 1, 0), ROWS - 1)
            self.c = min(max((nums[1] if len(nums) > 1 and nums[1] else 1) - 1, 0), COLS - 1)
        elif final == "A":
            self.r = max(self.r - n, 0)
        elif final == "B":
            self.r = min(self.r + n, ROWS - 1)
        elif final == "C":
            self.c = min(self.c + n, COLS - 1)
        elif final == "D":
            self.c = max(self.c - n, 0)
        elif final == "G":
            self.c = min(n - 1, COLS - 1)
        elif final == "d":
            self.r = min(n - 1, ROWS - 1)
        elif final == "J":
            mode = nums[0] if nums else 0
            if mode == 2 or mode == 3:
                self.rows = [[" "] * COLS for _ in range(ROWS)]
            elif mode == 0:
                self.rows[self.r][self.c:] = [" "] * (COLS - self.c)
                for r in range(self.r + 1, ROWS):
                    self.rows[r] = [" "] * COLS
        elif final == "K":
            mode = nums[0] if nums else 0
            if mode == 0:
                self.rows[self.r][self.c:] = [" "] * (COLS - self.c)
            elif mode == 1:
                self.rows[self.r][: self.c + 1] = [" "] * (self.c + 1)
            else:
                self.rows[self.r] = [" "] * COLS
        elif final == "r":
            top = (nums[0] if nums and nums[0] else 1) - 1
            bottom = (nums[1] if len(nums) > 1 and nums[1] else ROWS) - 1
            self.top, self.bottom = top, bottom
            self.r = self.c = 0
        elif final == "S":
            self._scroll(n, True)
        elif final == "T":
            self._scroll(n, False)
        elif final in "LM" and self.top <= self.r <= self.bottom:
            saved = self.top
            self.top = self.r
            self._scroll(n, final == "M")
            self.top = saved
        elif final == "@":
            row = self.rows[self.r]
            row[self.c:] = ([" "] * n + row[self.c:])[: COLS - self.c]
        elif final == "P":
            row = self.rows[self.r]
            row[self.c:] = (row[self.c + n:] + [" "] * n)[: COLS - self.c]
        elif final == "X":
            for c in range(self.c, min(self.c + n, COLS)):
                self.rows[self.r][c] = " "

    def feed(self, data):
        self.bytes += len(data)
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                if i + 1 >= len(data):
                    break
                if data[i + 1] == ord("["):
                    m = re.match(rb"\x1b\[([0-9;?]*)[ -/]*([@-~])", data[i:])
                    if not m:
                        break
                    self._csi(m.group(1).decode(), m.group(2).decode())
                    i += m.end()
                    continue
                if data[i + 1] == ord("]"):  # OSC, up to BEL or ST
                    end = data.find(b"\x07", i)
                    st = data.find(b"\x1b\\", i)
                    ends = [e for e in (end, st) if e >= 0]
                    if not ends:
                        break
                    i = min(ends) + (1 if min(ends) == end else 2)
                    continue
                if data[i + 1] == ord("M"):  # reverse index
                    if self.r == self.top:
                        self._scroll(1, False)
                    else:
                        self.r = max(self.r - 1, 0)
                i += 2
                continue
            if b == 0x0D:
                self.c = 0
            elif b == 0x0A:
                if self.r == self.bottom:
                    self._scroll(1, True)
                else:
                    self.r = min(self.r + 1, ROWS - 1)
            elif b == 0x08:
                self.c = max(self.c - 1, 0)
            elif b < 0x20:
                pass
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > len(data):
                    break
                ch = data[i : i + length].decode("utf-8", "replace")
                self.rows[self.r][self.c] = ch
                if self.c < COLS - 1:
                    self.c += 1  # autowrap is off: the last column is overwritten
                i += length
                continue
            i += 1
        self.pending = data[i:]


def shown_line(line):
    """A line of the file as the window shows it: TABs to 8-column stops,
    cut to the 79 text columns (the window's last column stays blank)."""
    out = ""
    for ch in line:
        if ch == "\t":
            out += " " * (8 - len(out) % 8)
        else:
            out += ch
    return (out[:79]).ljust(COLS)


def spawn_on_pty(argv, env_extra=None):
    """Starts argv on a new ROWSxCOLS pseudo-terminal as its session leader,
    with TERM=xterm-256color; gives the pid and the master side."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    env = {"TERM": "xterm-256color", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    env.update(env_extra or {})
    pid = os.posix_spawn(
        argv[0],
        argv,
        env,
        file_actions=[
            (os.POSIX_SPAWN_DUP2, slave, 0),
            (os.POSIX_SPAWN_DUP2, slave, 1),
            (os.POSIX_SPAWN_DUP2, slave, 2),
            (os.POSIX_SPAWN_CLOSE, master),
        ],
        setsid=True,
    )
    os.close(slave)
    return pid, master


def one_run(program, path, expect23):
    screen = Screen()
    t0 = time.perf_counter()
    pid, master = spawn_on_pty([program, path])
    elapsed = None
    deadline = time.monotonic() + 5
    while elapsed is None and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        data = os.read(master, 65536)
        stamp = time.perf_counter()
        if not data:
            break
        screen.feed(data)
        status = screen.text(0)
        if (
            re.search(r"Line\s+1\s+Col\s+1", status)
            and screen.text(23) == expect23
            and screen.text(24).startswith("KAVRIN:")
        ):
            elapsed = stamp - t0
    if elapsed is None:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        raise SystemExit("no complete first screen within 5 s:\n" + "\n".join(
            screen.text(r) for r in range(ROWS)))
    with open(f"/proc/{pid}/status") as f:
        hwm = int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))
    first_bytes = screen.bytes
    os.write(master, b"\x0b\x04")  # ^K^D: leave; the file is unchanged
    end = time.monotonic() + 5
    while time.monotonic() < end:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                os.read(master, 65536)
            except OSError:
                pass
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(master)
    return elapsed, hwm, first_bytes


def floor_run(program):
    """The floor in the same pseudo-terminal: time to its one byte, and its
    peak resident memory while it waits for the byte back."""
    t0 = time.perf_counter()
    pid, master = spawn_on_pty([program])
    select.select([master], [], [], 5)
    os.read(master, 16)
    elapsed = time.perf_counter() - t0
    with open(f"/proc/{pid}/status") as f:
        hwm = int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))
    os.write(master, b"q\n")  # the terminal is not in raw mode: a line goes through
    os.waitpid(pid, 0)
    os.close(master)
    return elapsed, hwm


def build_floor():
    """bench/floor.c built static, or None without a C compiler or libc.a."""
    import shutil
    import subprocess
    import tempfile
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        return None
    out = os.path.join(tempfile.mkdtemp(prefix="kavrin-floor-"), "floor")
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.c")
    if subprocess.run([cc, "-O2", "-static", "-o", out, src]).returncode != 0:
        return None
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--program", default="build/kavrin")
    ap.add_argument("--no-floor", action="store_true",
                    help="leave out the static one-byte C program (the floor)")
    ap.add_argument("file")
    args = ap.parse_args()
    floor = None if args.no_floor else build_floor()
    floor_times, floor_hwms = [], []
    with open(args.file, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    expect23 = shown_line(lines[22])
    program = os.path.abspath(args.program)
    times, hwms, sizes = [], [], []
    for _ in range(args.runs):
        t, h, b = one_run(program, os.path.abspath(args.file), expect23)
        times.append(t * 1000)
        hwms.append(h)
        sizes.append(b)
        if floor:
            ft, fh = floor_run(floor)
            floor_times.append(ft * 1000)
            floor_hwms.append(fh)
    size = os.path.getsize(args.file)
    print(f"file: {args.file} ({size:,} bytes), {args.runs} runs, 80x25 pty, TERM=xterm-256color")
    print(f"start to first complete screen: median {statistics.median(times):.2f} ms"
          f" (min {min(times):.2f}, max {max(times):.2f})")
    print(f"peak resident memory (VmHWM):   median {statistics.median(hwms) / 1024:.2f} MiB"
          f" (min {min(hwms) / 1024:.2f}, max {max(hwms) / 1024:.2f})")
    print(f"bytes up to the first complete screen: median {int(statistics.median(sizes))}")
    if floor:
        ft, fh = statistics.median(floor_times), statistics.median(floor_hwms)
        t, h = statistics.median(times), statistics.median(hwms)
        print(f"floor (static one-byte C program, runs interleaved): start {ft:.2f} ms,"
              f" peak resident {fh:,.0f} KiB")
        print(f"against the floor: start-up {t / ft:.2f}x ({t:.2f} ms), peak resident"
              f" {h / fh:.2f}x ({h:,.0f} KiB)")
    else:
        print("floor: not measured (no C compiler with a static libc)")


if __name__ == "__main__":
    main()
