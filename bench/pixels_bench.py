#!/usr/bin/env python3
"""Bytes per step of the pixels display (sixel and kitty graphics) beside the text display, in one
run, in pseudo-terminals that answer as an image terminal would.

    pixels_bench.py --viewer PATH [--document MERU.HLP]

The pseudo-terminal has 100 x 30 cells; its pixel size (TIOCGWINSZ) is 800 x 480 (cells of 8 x 16,
where the PC's text rows are terminal rows and a line step is a terminal scroll) or 800 x 510
(cells of 8 x 17, xterm's with DejaVu Sans Mono at 10 points). The bench answers the kitty query
(for kitty) and DA1 (with attribute 4 for sixel) as the terminal would. For each step it reports
the bytes written until the screen is quiet: the first screen, one line down (the median of 10),
one page down (the median of 3), a key that changes nothing (Home at the top), and the exit's fade
(bytes and pictures: synchronized-update blocks), and the bytes a second while blinking text waits
(--blink-document, samples/BLINK.TXT). Python 3 standard library only; Linux only.
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import termios
import time

QUIET_S = 0.15
KITTY_QUERY = b"\x1b_Gi=31,s=1,v=1,a=q"
DA1 = b"\x1b[c"


class Run:
    def __init__(self, viewer, document, mode, pixels):
        self.mode = mode
        env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", LANG="C.UTF-8")
        if mode != "text":
            env["VIDEZIZA_DISPLAY"] = "pixels"
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, pixels[0], pixels[1]))
            os.execve(viewer, [viewer, document], env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, pixels[0], pixels[1]))

    def answer(self, data):
        if self.mode == "kitty" and KITTY_QUERY in data:
            os.write(self.fd, b"\x1b_Gi=31;OK\x1b\\")
        if DA1 in data:
            os.write(self.fd, b"\x1b[?63;1;2;4;6;22c" if self.mode == "sixel" else b"\x1b[?62;22c")

    def read_until_quiet(self, first_wait=3.0):
        out = b""
        deadline = time.time() + first_wait
        while True:
            wait = QUIET_S if out else max(0.0, deadline - time.time())
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                return out
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                return out
            if not data:
                return out
            self.answer(data)
            out += data

    def key(self, keys):
        os.write(self.fd, keys)
        return self.read_until_quiet(1.0)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def measure(viewer, document, mode, pixels):
    run = Run(viewer, document, mode, pixels)
    first = run.read_until_quiet()
    nothing = run.key(b"\x1b[H")  # Home at the top: nothing changes
    lines = [len(run.key(b"\x1b[B")) for _ in range(10)]
    pages = [len(run.key(b"\x1b[6~")) for _ in range(3)]
    end = run.key(b"\x1b")
    run.close()
    return {
        "first screen": len(first),
        "one line": statistics.median(lines),
        "one page": statistics.median(pages),
        "no change": len(nothing),
        "exit fade": len(end),
        "fade pictures": end.count(b"\x1b[?2026h"),
    }


def blinking(viewer, document, mode, pixels, seconds=2.0):
    """Bytes a second while a document with blinking text waits for a key."""
    run = Run(viewer, document, mode, pixels)
    run.read_until_quiet()
    total = 0
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([run.fd], [], [], max(0.0, end - time.time()))
        if ready:
            data = os.read(run.fd, 1 << 16)
            run.answer(data)
            total += len(data)
    run.close()
    return total / seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--document", default="MERU.HLP")
    parser.add_argument("--blink-document", default="samples/BLINK.TXT")
    args = parser.parse_args()
    runs = [
        ("text", "text", (800, 480)),
        ("sixel 8x16", "sixel", (800, 480)),
        ("sixel 8x17", "sixel", (800, 510)),
        ("kitty 8x17", "kitty", (800, 510)),
    ]
    results = [(name, measure(os.path.abspath(args.viewer), args.document, mode, pixels)) for name, mode, pixels in runs]
    keys = list(results[0][1])
    print("%-14s" % "bytes" + "".join("%14s" % name for name, _ in results))
    for key in keys:
        print("%-14s" % key + "".join("%14d" % r[key] for _, r in results))
    viewer = os.path.abspath(args.viewer)
    print("%-14s" % "blink, per s" +
          "".join("%14d" % blinking(viewer, args.blink_document, mode, pixels) for _, mode, pixels in runs))


if __name__ == "__main__":
    main()
