#!/usr/bin/env python3
"""The viewer beside less (and most, where installed), in the same pseudo-terminal sizes, on the
same 1000-line CR LF documents.

    pager_bench.py --viewer PATH [--less less] [--most most] [--runs 3] [--sizes 80x25,100x40,132x50]
                   [--docs short,long,listing,lines100k,gigabyte] [--keep DIR] [--margins]

With --margins the pseudo-terminal answers as xterm does that it has left and right margins
(DECRQM for mode 69, then DA1); without it, it answers no query, like a terminal that never does.

Documents: short lines, lines of 79 characters, and a listing of similar lines (1000 lines each);
a document of 100,000 lines of 79 characters, and one of 1 GB (the same 1000 lines again and
again). They are written at run time in a temporary folder and deleted after. For start-up (the
first complete screen: from the program's exec, told by the child through a pipe the exec closes,
until the screen is quiet after the last document line it shows has been written, so a wait for
the terminal's answers counts; echo's one word timed the same way gives the floor) and each key
(one line down, one line up, one page down, End, Home) it reports the bytes written and the time
from the key to the last byte before the screen is quiet (the quiet window itself not counted),
then the processor time of the start and all the keys (the scheduler's count from the exec, in ms), the
processor time used while waiting for a key, the viewer's screensaver CPU, and the peak resident
memory (VmHWM). Each figure is the median over
all presses of all runs; the ratios are the viewer's figure over less's. Python 3 standard library
only; Linux only.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

QUIET_MS = 100
# The answers given with --margins: DECRPM "mode 69 reset" (known, so margins can be set) and DA1.
MARGIN_ANSWERS = {b"\x1b[?69$p": b"\x1b[?69;2$y", b"\x1b[c": b"\x1b[?64;1;2;6;9;15;18;21;22;28c"}
answer_margins = False
IDLE_S = 2.0
WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()

# Keys as xterm sends them: (normal mode, application cursor mode).
KEYS = {
    "down": (b"\x1b[B", b"\x1bOB"),
    "up": (b"\x1b[A", b"\x1bOA"),
    "pgdn": (b"\x1b[6~", b"\x1b[6~"),
    "end": (b"\x1b[F", b"\x1bOF"),
    "home": (b"\x1b[H", b"\x1bOH"),
}
# Each step and how often its key is pressed in a run (every press measured on its own).
STEPS = [("down", 20), ("up", 20), ("pgdn", 5), ("end", 1), ("home", 1)]


GIGABYTE = 1 << 30

LISTING_NAMES = ("report", "budget", "minutes", "letter", "invoice", "notes", "draft", "summary")


def make_document(kind, path):
    """Lines with CR LF ends, the same every time: 1000 short lines (about 20 to 40 characters),
    of exactly 79 characters, or a listing of similar lines; 100,000 lines of 79 characters; or
    1 GB of the 1000 lines of 79 characters, repeated."""
    if kind == "gigabyte":
        make_document("long", path + ".block")
        with open(path + ".block", "rb") as f:
            block = f.read()
        os.unlink(path + ".block")
        with open(path, "wb") as f:
            for _ in range(GIGABYTE // len(block) + 1):
                f.write(block)
        return
    state = 1
    count = 100000 if kind == "lines100k" else 1000
    if kind == "lines100k":
        kind = "long"
    with open(path, "wb") as f:
        for n in range(1, count + 1):
            state = (state * 1103515245 + 12345) % 2**31
            if kind == "listing":
                name = LISTING_NAMES[(state >> 8) % len(LISTING_NAMES)]
                line = "-rw-r--r--  1 anna  staff  %7d  Mar %2d 10:%02d  %s_%04d.txt" % (
                    (state >> 4) % 900000, 1 + n % 28, n % 60, name, n)
            else:
                words = []
                for _ in range(3 + state % 4 if kind == "short" else 20):
                    state = (state * 1103515245 + 12345) % 2**31
                    words.append(WORDS[(state >> 8) % len(WORDS)])
                line = ("%04d " if count == 1000 else "%06d ") % n + " ".join(words)
                line = line[:40] if kind == "short" else (line + " " * 79)[:79]
            f.write(line.encode() + b"\r\n")


def scheduled_ms(pid):
    """Processor time of a process: the scheduler's nanosecond count where the kernel keeps it,
    else clock ticks."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e6
    except (OSError, ValueError, IndexError):
        pass
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


class Pty:
    def __init__(self, argv, rows, cols, cwd):
        env = {k: v for k, v in os.environ.items() if k not in ("LINES", "COLUMNS", "LESS", "LESSOPEN")}
        env.update(TERM="xterm-256color", COLORTERM="truecolor", LANG="C.UTF-8", LESSHISTFILE="-")
        self.t_spawn = time.perf_counter()
        # The child tells the moment just before its exec through a pipe that the exec closes, so
        # start-up is timed from the exec (the bench's own fork is not the program's time).
        told, tell = os.pipe()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.close(told)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                os.chdir(cwd)
                os.write(tell, struct.pack("dd", time.perf_counter(), scheduled_ms(os.getpid())))
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(tell)
        stamp = os.read(told, 16)
        os.close(told)
        self.t_exec, self.cpu_at_exec = struct.unpack("dd", stamp) if len(stamp) == 16 else (self.t_spawn, 0.0)
        self.pid, self.fd = pid, fd
        self.log = b""
        self.app_cursor = False

    def read(self, timeout_s):
        r, _, _ = select.select([self.fd], [], [], timeout_s)
        if not r:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.log += data
        if answer_margins:
            for question, answer in MARGIN_ANSWERS.items():
                if question in data:
                    os.write(self.fd, answer)
        on, off = self.log.rfind(b"\x1b[?1h"), self.log.rfind(b"\x1b[?1l")
        self.app_cursor = on > off
        return data

    def settle(self, t0, first_timeout_s=5.0, until=None):
        """Bytes until QUIET_MS pass without output (and, with `until`, after those bytes have
        come); (bytes, first byte ms, last byte ms)."""
        got, first, last = b"", None, None
        deadline = time.perf_counter() + first_timeout_s
        while True:
            waiting = first is None or (until is not None and until not in got)
            wait = QUIET_MS / 1000 if not waiting else max(0.0, deadline - time.perf_counter())
            data = self.read(wait)
            if not data:
                if not waiting or time.perf_counter() >= deadline:
                    break
                continue
            now = time.perf_counter()
            if first is None:
                first = now
            last = now
            got += data
        ms = lambda t: None if t is None else (t - t0) * 1000
        return got, ms(first), ms(last)

    def send(self, data):
        os.write(self.fd, data)

    def cpu_ms(self):
        """The program's processor time since its exec (the bench's child before it not counted)."""
        return scheduled_ms(self.pid) - self.cpu_at_exec

    def vmhwm_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def finish(self, quit_key):
        self.send(quit_key)
        deadline = time.time() + 5
        while time.time() < deadline:
            self.read(0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


def run_once(name, argv, keys, quit_key, rows, cols, folder, marker, saver=False):
    p = Pty(argv, rows, cols, folder)
    result = {}
    got, first, last = p.settle(p.t_exec, until=marker)
    if marker not in got:
        print("warning: %s never showed its first screen whole" % name, file=sys.stderr)
    result["start"] = [(len(got), last, first)]
    for step, presses in STEPS:
        result[step] = []
        for _ in range(presses):
            key = keys.get(step) or KEYS[step][1 if p.app_cursor else 0]
            t0 = time.perf_counter()
            p.send(key)
            got, first, last = p.settle(t0)
            if not got:
                print("warning: %s wrote nothing for %s" % (name, step), file=sys.stderr)
            result[step].append((len(got), last, first))
    result["scenario_cpu_ms"] = p.cpu_ms()
    before = p.cpu_ms()
    time.sleep(IDLE_S)
    result["idle_cpu_ms"] = p.cpu_ms() - before
    result["saver_cpu_pct"] = None
    if saver:
        # The screensaver draws all the time: its output is read away while it runs.
        p.send(b" ")
        t0 = time.perf_counter()
        while time.perf_counter() < t0 + 0.5:
            p.read(0.05)
        before = p.cpu_ms()
        t0 = time.perf_counter()
        while time.perf_counter() < t0 + IDLE_S:
            p.read(0.05)
        result["saver_cpu_pct"] = (p.cpu_ms() - before) / ((time.perf_counter() - t0) * 1000) * 100
        p.send(b"x")
        p.settle(time.perf_counter())
    result["vmhwm_kb"] = p.vmhwm_kb()
    result["exit"] = p.finish(quit_key)
    return result


def first_screen_marker(path, rows):
    """A word of a line that every program shows on its first screen of `rows` rows, near its
    bottom (the viewer's and less's own rows left free; the viewer's PC screen has 25 rows)."""
    with open(path, "rb") as f:
        for n, line in enumerate(f, 1):
            if n == min(rows, 25) - 3:
                # The line's number, which a program writes in one piece (runs of blanks may
                # become cursor moves): first in a text line, last in a listing's name.
                words = line.split()
                return words[-1] if line.startswith(b"-") else words[0]
    return b""


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=2):
    return "-" if v is None else ("%.*f" % (digits, v) if isinstance(v, float) else str(v))


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--viewer", required=True, help="the videziza binary")
    ap.add_argument("--less", default="less")
    ap.add_argument("--most", default="most")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--sizes", default="80x25,100x40,132x50")
    ap.add_argument("--docs", default="short,long,listing,lines100k,gigabyte")
    ap.add_argument("--keep", help="keep the documents in this folder")
    ap.add_argument("--margins", action="store_true", help="answer that the terminal has left and right margins")
    args = ap.parse_args()
    global answer_margins
    answer_margins = args.margins

    folder = args.keep or tempfile.mkdtemp(prefix="videziza-bench-")
    os.makedirs(folder, exist_ok=True)
    try:
        run_all(args, folder)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


def floor_ms(folder, runs=9):
    """The first byte of a program that only writes a word, timed from its exec like the start."""
    echo = shutil.which("echo") or "/bin/echo"
    times = []
    for _ in range(runs):
        p = Pty([echo, "floor"], 25, 80, folder)
        _, first, _ = p.settle(p.t_exec, until=b"floor")
        times.append(first)
        os.waitpid(p.pid, 0)
        os.close(p.fd)
    return median(times)


def run_all(args, folder):
    docs = args.docs.split(",")
    for kind in docs:
        make_document(kind, os.path.join(folder, kind.upper() + ".TXT"))
    # less has no key of its own for Home and End in every build; g and G are its start and end.
    def programs(doc):
        found = [("videziza", [os.path.abspath(args.viewer), doc, "/Q"], {}, b"\x1b", True),
                 ("less", [args.less, "-R", doc], {"end": b"G", "home": b"g"}, b"q", False)]
        if shutil.which(args.most):
            found.append(("most", [args.most, doc], {"end": b"B", "home": b"T"}, b"q", False))
        return found

    print("median per press (presses per run: %s), %d runs, quiet window %d ms; ratio = videziza / less\n"
          % (", ".join("%s %d" % s for s in STEPS), args.runs, QUIET_MS))
    print("start is timed from the program's exec to its complete first screen; for scale, echo's one "
          "word comes %s ms after its exec here\n" % fmt(floor_ms(folder)))
    for size in args.sizes.split(","):
        cols, rows = (int(v) for v in size.split("x"))
        for kind in docs:
            doc = kind.upper() + ".TXT"
            progs = programs(doc)
            results = {name: [] for name, *_ in progs}
            marker = first_screen_marker(os.path.join(folder, doc), rows)
            for _ in range(args.runs):
                for name, argv, keys, quit_key, saver in progs:
                    results[name].append(run_once(name, argv, keys, quit_key, rows, cols, folder, marker, saver))
            names = [n for n, *_ in progs]
            print("### %dx%d, %s lines\n" % (cols, rows, kind))
            print("| step | " + " | ".join("%s bytes | %s ms" % (n, n) for n in names) + " | bytes ratio | time ratio |")
            print("|---" * (1 + 2 * len(names) + 2) + "|")
            for step in ["start"] + [st for st, _ in STEPS]:
                row, values = [], {}
                for n in names:
                    b = median([press[0] for r in results[n] for press in r[step]])
                    t = median([press[1] for r in results[n] for press in r[step]])
                    values[n] = (b, t)
                    row.append("%s | %s" % (fmt(b), fmt(t)))
                (vb, vt), (lb, lt) = values["videziza"], values["less"]
                print("| %s | %s | %s | %s |" % (step, " | ".join(row), ratio(vb, lb), ratio(vt, lt)))
            for label, key in [("CPU of start and keys, ms", "scenario_cpu_ms"),
                               ("CPU while waiting, ms per %.0f s" % IDLE_S, "idle_cpu_ms"),
                               ("screensaver CPU, % of a core", "saver_cpu_pct"),
                               ("peak memory VmHWM, kB", "vmhwm_kb")]:
                values = {n: median([r[key] for r in results[n]]) for n in names}
                print("| %s | %s | %s | |" % (label, " | ".join("%s | " % fmt(values[n]) for n in names),
                                              ratio(values["videziza"], values["less"])
                                              if key in ("vmhwm_kb", "scenario_cpu_ms") else ""))
            print("\nexit codes:", {n: [r["exit"] for r in results[n]] for n in names}, "\n")


if __name__ == "__main__":
    main()
