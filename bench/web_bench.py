#!/usr/bin/env python3
"""The page's figures beside the native program's, in one run (medians of RUNS runs): the bytes
of its WebAssembly and JavaScript after gzip, its first frame after navigation on localhost, a key
to its picture (Page Down and Page Up over MERU.HLP, against bench/web_key_bench of a native
build; the page's time also to the picture put in the canvas and the text layer), the frames an idle page draws in 2 s, and its WebAssembly memory.

    cmake --preset release && cmake --build --preset release --target web_key_bench
    python3 bench/web_bench.py --web build-web/web --native build-release/bench/web_key_bench
"""
import argparse
import gzip
import http.server
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent.parent / "tests" / "web"))
import cdp  # noqa: E402

KEY_LOOP = """(async () => {
  const v = window.videziza, times = [], picture = [];
  const idle = () => new Promise((done) => {
    const check = () => (v.idleAt === v.keysTaken ? done() : setTimeout(check, 0));
    check();
  });
  for (let i = 0; i < %d; ++i) {
    const down = Math.floor(i / 6) %% 2 === 0;
    const t0 = performance.now();
    v.sendKey(down ? "PageDown" : "PageUp", down ? "PageDown" : "PageUp", 0);
    await idle();
    picture.push(v.pictureMs - t0);
    times.push(v.idleMs - t0);
  }
  const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  return [median(picture), median(times)];
})()"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, help="the web build's page folder")
    parser.add_argument("--native", required=True, help="bench/web_key_bench of a native (release) build")
    parser.add_argument("--document", default=str(pathlib.Path(__file__).parent.parent / "MERU.HLP"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=5, help="rounds of 6 Page Down and 6 Page Up")
    args = parser.parse_args()
    web = os.path.abspath(args.web)

    sizes = {name: len(gzip.compress(pathlib.Path(web, name).read_bytes(), 9))
             for name in ("videziza.wasm", "videziza.js", "page.js")}
    print(f"gzip: wasm {sizes['videziza.wasm']} + videziza.js {sizes['videziza.js']} + page.js {sizes['page.js']}"
          f" = {sum(sizes.values()) / 1000:.1f} KB")

    handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=web, **k)  # noqa: E731
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{httpd.server_address[1]}/index.html?arg=/Q"

    native_dir = os.path.dirname(os.path.abspath(args.document))
    first, key, shown, native, idle, memory = [], [], [], [], [], []
    with tempfile.TemporaryDirectory() as profile:
        browser = cdp.Chromium(profile)
        tab = cdp.Tab(browser)
        try:
            for _ in range(args.runs):
                tab.evaluate("window.left = true")
                tab.navigate(url)
                tab.wait_for("!window.left && window.videziza && videziza.idleAt === 0", 30)
                first.append(tab.evaluate("videziza.firstFrameMs"))
                to_picture, to_shown = tab.evaluate(KEY_LOOP % (12 * args.rounds), 120)
                key.append(to_picture)
                shown.append(to_shown)
                frames = tab.evaluate("videziza.frames")
                time.sleep(2)
                idle.append(tab.evaluate("videziza.frames") - frames)
                memory.append(tab.evaluate("videziza.module.HEAPU8.length"))
                out = subprocess.run([os.path.abspath(args.native), os.path.basename(args.document), str(args.rounds)],
                                     cwd=native_dir, capture_output=True, text=True, check=True).stdout
                native.append(float(out.split()[1]) / 1000)
        finally:
            browser.close()
            httpd.shutdown()
    k, n = statistics.median(key), statistics.median(native)
    print(f"first frame after navigation: {statistics.median(first):.1f} ms (runs {', '.join(f'{x:.1f}' for x in first)})")
    print(f"a key to its picture (program and rendering): page {k:.3f} ms, native {n:.3f} ms, {k / n:.2f} x native")
    s = statistics.median(shown)
    print(f"a key to its picture in the canvas and the text layer: {s:.3f} ms, {s / n:.2f} x native")
    print(f"idle page, frames in 2 s: {max(idle)}")
    print(f"WebAssembly memory: {max(memory) / 1048576:.1f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
