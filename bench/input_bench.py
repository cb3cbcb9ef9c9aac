#!/usr/bin/env python3
"""The cost of the terminal's input: the CPU time of a large paste that arrives while the pixels
display awaits the terminal's answers at the start, and the time from the ending key to the end
of the process, in a terminal that answers the questions (DA1) and in one that answers nothing.

    input_bench.py --viewer PATH [--paste-bytes N] [--runs N]

The ending is timed after Esc (which includes the lone-Esc time-out of about 30 ms) and after
F10 (a whole sequence, known at once). Python 3 standard library only; Linux only.
"""

import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import tempfile
import termios
import time

DA1 = b"\x1b[c"


def spawn(viewer, folder, extra_env):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = {"TERM": "xterm-256color", "COLORTERM": "truecolor", "PATH": "/usr/bin:/bin", "HOME": folder}
        env.update(extra_env)
        os.execve(viewer, [viewer, "DOC.TXT", "/Q"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def pump(fd, out, answering, timeout):
    """Reads what the viewer wrote (answering DA1 if asked to); False when nothing came in time."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return False
    try:
        data = os.read(fd, 65536)
    except OSError:
        return False
    out += data
    if answering and DA1 in data:
        os.write(fd, b"\x1b[?62;22c")
    return True


def wait_for(fd, out, needle, answering, limit_s=5):
    end = time.time() + limit_s
    while needle not in out and time.time() < end:
        pump(fd, out, answering, 0.05)


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def paste_cpu(viewer, folder, size):
    """CPU seconds of the viewer once it has worked through the paste (its CPU time stays still)."""
    pid, fd = spawn(viewer, folder, {"VIDEZIZA_DISPLAY": "pixels"})
    out = bytearray()
    wait_for(fd, out, DA1, False)
    left = memoryview(b"a" * size)
    while left:
        _, writable, _ = select.select([], [fd], [], 1)
        if writable:
            try:
                left = left[os.write(fd, left[:4096]):]
            except BlockingIOError:
                pass
        pump(fd, out, False, 0)
    last, still = -1.0, 0
    while still < 10:
        pump(fd, out, False, 0.1)
        now = cpu_seconds(pid)
        still = still + 1 if now == last else 0
        last = now
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(fd)
    return last


def ending_ms(viewer, folder, answering, key):
    pid, fd = spawn(viewer, folder, {})
    out = bytearray()
    wait_for(fd, out, b"Text", answering)
    while pump(fd, out, answering, 0.3):
        pass
    start = time.monotonic()
    os.write(fd, key)
    while True:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            os.close(fd)
            return (time.monotonic() - start) * 1000
        pump(fd, out, answering, 0.0005)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--paste-bytes", type=int, default=1 << 20)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    viewer = os.path.abspath(args.viewer)
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "DOC.TXT"), "w") as f:
        f.write("Text\r\n" * 50)
    print(f"paste of {args.paste_bytes} bytes at the pixels start: "
          f"{paste_cpu(viewer, folder, args.paste_bytes):.2f} s CPU")
    for answering in (True, False):
        for name, key in (("Esc", b"\x1b"), ("F10", b"\x1b[21~")):
            times = [ending_ms(viewer, folder, answering, key) for _ in range(args.runs)]
            terminal = "answering" if answering else "silent"
            print(f"end after {name}, {terminal} terminal: median {statistics.median(times):.1f} ms "
                  f"(min {min(times):.1f}, max {max(times):.1f})")


if __name__ == "__main__":
    main()
