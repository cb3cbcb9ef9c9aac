#!/usr/bin/env python3
"""Pictures of the first screen: videziza-snap beside ansilove (time and bytes) and zopflipng.

    picture_bench.py --snap PATH [--before PATH] [--runs 5] [DOCUMENT ...]

For each document (by default MERU.HLP and samples/LONG.TXT, PALETTE.TXT, GERMAN.TXT, run from
the top of the source tree) it reports the wall time of one picture (median of the runs) and its
bytes: videziza-snap by default and with --smallest (and by default another build of it given
with --before, to compare); ansilove given the document's first 25 lines (a text screen of the
same size); and the smallest of zopflipng's own search (-m) over the snapshot's picture, with its
time (one run). ansilove and zopflipng are Debian packages (ansilove, zopfli); where one is absent
the bench says so and leaves its columns out. Python 3 standard library only.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DOCUMENTS = ["MERU.HLP", "samples/LONG.TXT", "samples/PALETTE.TXT", "samples/GERMAN.TXT"]
SCREEN_LINES = 25


def timed(argv, runs, cwd):
    """The median wall time of the command in milliseconds; None when it failed."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            return None
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--snap", required=True)
    parser.add_argument("--before", help="another videziza-snap, its default picture shown beside")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("documents", nargs="*", default=DOCUMENTS)
    args = parser.parse_args()
    snap = os.path.abspath(args.snap)
    ansilove = shutil.which("ansilove")
    zopflipng = shutil.which("zopflipng")
    if not ansilove:
        print("ansilove not installed (Debian package ansilove): its columns are left out")
    if not zopflipng:
        print("zopflipng not installed (Debian package zopfli): its column is left out")

    before = os.path.abspath(args.before) if args.before else None
    if before:
        print("%-12s %9s %7s" % ("document", "before ms", "bytes"), end=" ")
    else:
        print("%-12s" % "document", end=" ")
    print("%9s %7s %9s %7s %9s %7s %9s %7s %7s %7s %7s" % (
        "fast ms", "bytes", "small ms", "bytes", "ansi ms", "bytes", "zopfli ms", "bytes", "t/ansi", "b/ansi",
        "s/zopfli"))
    with tempfile.TemporaryDirectory() as work:
        for document in args.documents:
            name = os.path.basename(document)
            shutil.copy(document, os.path.join(work, name))
            fast_png = os.path.join(work, name + ".fast.png")
            small_png = os.path.join(work, name + ".small.png")
            fast_ms = timed([snap, "-o", fast_png, "--", name], args.runs, work)
            small_ms = timed([snap, "--smallest", "-o", small_png, "--", name], max(1, args.runs // 2), work)
            if fast_ms is None or small_ms is None:
                print("%-12s videziza-snap failed" % name)
                continue
            fast_bytes = os.path.getsize(fast_png)
            small_bytes = os.path.getsize(small_png)
            before_ms = before_bytes = None
            if before:
                before_png = os.path.join(work, name + ".before.png")
                before_ms = timed([before, "-o", before_png, "--", name], args.runs, work)
                if before_ms is not None:
                    before_bytes = os.path.getsize(before_png)
            ansi_ms = ansi_bytes = zopfli_ms = zopfli_bytes = None
            if ansilove:
                screen = os.path.join(work, name + ".screen")
                with open(document, "rb") as f, open(screen, "wb") as out:
                    out.write(b"".join(f.readlines()[:SCREEN_LINES]))
                ansi_png = os.path.join(work, name + ".ansilove.png")
                ansi_ms = timed([ansilove, "-o", ansi_png, screen], args.runs, work)
                if ansi_ms is not None:
                    ansi_bytes = os.path.getsize(ansi_png)
            if zopflipng:
                best = os.path.join(work, name + ".zopflipng.png")
                zopfli_ms = timed([zopflipng, "-y", "-m", fast_png, best], 1, work)
                if zopfli_ms is not None and os.path.exists(best):
                    zopfli_bytes = os.path.getsize(best)

            def cell(v, form):
                return form % v if v is not None else "-"
            if before:
                print("%-12s %9s %7s" % (name, cell(before_ms, "%.1f"), cell(before_bytes, "%d")), end=" ")
            else:
                print("%-12s" % name, end=" ")
            print("%9.1f %7d %9.1f %7d %9s %7s %9s %7s %7s %7s %7s" % (
                fast_ms, fast_bytes, small_ms, small_bytes, cell(ansi_ms, "%.1f"), cell(ansi_bytes, "%d"),
                cell(zopfli_ms, "%.0f"), cell(zopfli_bytes, "%d"),
                cell(fast_ms / ansi_ms if ansi_ms else None, "%.2f"),
                cell(fast_bytes / ansi_bytes if ansi_bytes else None, "%.2f"),
                cell(small_bytes / zopfli_bytes if zopfli_bytes else None, "%.3f")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
