#!/usr/bin/env python3
"""The viewer's page in headless Chromium: its screens equal videziza-snap's pictures in every
pixel, keys are real key events, a save arrives as a download with the native save's bytes, a print
reaches the print-out with the printer's lines, and the text layer holds the screen's characters.

Usage: page_test.py WEB_DIR SNAP SOURCE_DIR [TEST...]; exits 77 (skipped), saying why, when no
Chromium is installed or the web build has not been made.
"""
import base64
import http.server
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import bidi  # noqa: E402
import cdp  # noqa: E402

# The canvas's pixels in the phase that videziza-snap draws (blinking text and the cursor shown),
# as [width, height, base64 of RGBA]; null in another phase.
CANVAS = """(() => {
    if (videziza.phase !== 3) return null;
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
})()"""

WEB_DIR = SNAP = SOURCE = PAGE = None

# Keys by the names videziza-snap knows: the key value, the physical key and the Windows key code
# that a real key press has, and the text it types.
KEYS = {
    "pgdn": ("PageDown", "PageDown", 34, ""),
    "pgup": ("PageUp", "PageUp", 33, ""),
    "down": ("ArrowDown", "ArrowDown", 40, ""),
    "end": ("End", "End", 35, ""),
    "esc": ("Escape", "Escape", 27, ""),
    "enter": ("Enter", "Enter", 13, "\r"),
    "f1": ("F1", "F1", 112, ""),
    "space": (" ", "Space", 32, " "),
}


def key_event(name):
    if name in KEYS:
        return KEYS[name]
    assert len(name) == 1, name
    upper = name.upper()
    code = ("Key" + upper) if upper.isalpha() else ("Digit" + name if name.isdigit() else "Period")
    return (name, code, ord(upper) if upper.isalnum() else 190, name)


def rgba_of_png(path):
    """The pixels of a PNG file (8-bit grey, RGB, RGBA or a palette of 1 to 8 bits, not
    interlaced) as (width, height, RGBA bytes)."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert interlace == 0 and colour in (0, 2, 3, 6), path
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour]
    bits = channels * depth
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    out = bytearray()
    for line in rows:
        if colour == 6:
            out += line
        elif colour == 2:
            for x in range(width):
                out += line[3 * x:3 * x + 3] + b"\xff"
        else:
            per_byte = 8 // depth
            for x in range(width):
                value = (line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                if colour == 3:
                    out += palette[3 * value:3 * value + 3] + b"\xff"
                else:
                    grey = value * 255 // ((1 << depth) - 1)
                    out += bytes((grey, grey, grey, 255))
    return width, height, bytes(out)


class Server:
    """The page and the documents over HTTP on localhost."""

    def __init__(self, folder):
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)  # noqa: E731
        http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/index.html{query}"


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="videziza-web-")
        cls.site = os.path.join(cls.tmp, "site")
        os.mkdir(cls.site)
        for name in os.listdir(WEB_DIR):
            shutil.copy(os.path.join(WEB_DIR, name), cls.site)
        for name in os.listdir(os.path.join(SOURCE, "samples")):
            shutil.copy(os.path.join(SOURCE, "samples", name), cls.site)
        # A UTF-8 document: the German sample (code page 437) converted.
        german = pathlib.Path(SOURCE, "samples", "GERMAN.TXT").read_bytes()
        pathlib.Path(cls.site, "UMLAUTE.TXT").write_bytes(german.decode("cp437").encode("utf-8"))
        cls.server = Server(cls.site)
        cls.downloads = os.path.join(cls.tmp, "downloads")
        os.mkdir(cls.downloads)
        cls.browser = cdp.Chromium(os.path.join(cls.tmp, "profile"))
        cls.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": cls.downloads})
        cls.tab = cdp.Tab(cls.browser)
        cls.sent = 0

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.httpd.shutdown()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # The page -------------------------------------------------------------------------------

    def open(self, query):
        # The page left behind is marked, so that only the new one answers.
        self.tab.evaluate("window.left = true")
        self.tab.navigate(self.server.url(query))
        type(self).sent = 0
        self.tab.wait_for("!window.left && window.videziza && ((videziza.running && videziza.idleAt === 0) || videziza.ended)")

    def press(self, *names, modifiers=0):
        for name in names:
            key, code, vk, text = key_event(name)
            common = {"key": key, "code": code, "windowsVirtualKeyCode": vk, "modifiers": modifiers}
            self.tab.send("Input.dispatchKeyEvent", {"type": "keyDown", "text": text, **common} if text
                          else {"type": "rawKeyDown", **common})
            self.tab.send("Input.dispatchKeyEvent", {"type": "keyUp", **common})
            type(self).sent += 1
        self.settle()

    def settle(self):
        # At a key wait after every key given was taken, or at the end.
        self.tab.wait_for(f"videziza.ended || (videziza.keysTaken === {self.sent} && videziza.idleAt === {self.sent})")

    def canvas(self):
        # The picture in the phase that videziza-snap draws: blinking text and the cursor shown.
        self.tab.wait_for("videziza.phase === 3", 5)
        data = self.tab.evaluate(CANVAS)
        if data is None:
            return self.canvas()
        return data[0], data[1], base64.b64decode(data[2])

    def snap(self, document, keys, folder=None):
        out = os.path.join(self.tmp, "snap.png")
        args = [SNAP, "-o", out]
        if keys:
            args += ["-k", ",".join(keys)]
        subprocess.run(args + ["--", *document.split()], cwd=folder or self.site, check=True, timeout=60)
        return rgba_of_png(out)

    def assert_screen(self, document, keys, folder=None, canvas=None):
        width, height, pixels = canvas or self.canvas()
        expected = self.snap(document, keys, folder)
        self.assertEqual((width, height), expected[:2])
        if pixels != expected[2]:
            mine = bytes(pixels)
            theirs = expected[2]
            differ = sum(1 for i in range(0, len(mine), 4) if mine[i:i + 4] != theirs[i:i + 4])
            self.fail(f"{document} after {keys}: {differ} of {width * height} pixels differ")

    # The tests ------------------------------------------------------------------------------

    def test_help_file_first_screen_after_the_fades(self):
        self.open("")
        self.assert_screen("MERU.HLP", [])
        golden = pathlib.Path(SOURCE, "tests", "fixtures", "meru_first_screen.txt").read_text(encoding="utf-8")
        rows = [line[2:] for line in golden.splitlines() if line.startswith("T|")]
        self.assertEqual(self.tab.evaluate("Array.from(document.getElementById('text').children, r => r.textContent)"),
                         rows)
        self.assertEqual(self.tab.evaluate("document.getElementById('notes').textContent"), "")

    def test_screens_equal_the_snapshots(self):
        cases = [
            ("MERU.HLP", ["pgdn"]),
            ("MERU.HLP", ["pgdn", "pgdn", "down", "pgup"]),
            ("MERU.HLP", ["h"]),
            ("MERU.HLP", ["f1"]),
            ("MERU.HLP", ["s"]),
            ("MERU.HLP", ["end"]),
            ("COLS40.TXT", []),
            ("COLS40.TXT", ["pgdn"]),
            ("ROWS43.TXT", []),
            ("ROWS50.TXT", ["pgdn"]),
            ("UMLAUTE.TXT", []),
            ("PALETTE.TXT", []),
            ("MERU.HLP", ["esc"]),
            # The usage screen, with its switch after the name.
            ("MERU.HLP /?", []),
        ]
        for document, keys in cases:
            with self.subTest(document=document, keys=keys):
                name, *switches = document.split()
                extra = "".join(f"&arg={urllib.parse.quote(switch)}" for switch in switches)
                self.open(f"?doc={name}&arg=/Q{extra}")
                self.press(*keys)
                self.assert_screen(document, keys)

    def test_text_layer_follows_the_screen(self):
        self.open("?doc=UMLAUTE.TXT&arg=/Q")
        rows = self.tab.evaluate("Array.from(document.getElementById('text').children, r => r.textContent)")
        self.assertIn("ü", "\n".join(rows))
        self.press("pgdn")
        after = self.tab.evaluate("Array.from(document.getElementById('text').children, r => r.textContent)")
        self.assertNotEqual(rows, after)
        self.assertEqual(after, self.tab.evaluate("videziza.rows"))

    def test_save_arrives_as_a_download_with_the_native_bytes(self):
        self.open("?arg=/Q")
        keys = ["s"] + list("SAVED.TXT") + ["enter"]
        self.press(*keys)
        native = os.path.join(self.tmp, "native")
        shutil.rmtree(native, ignore_errors=True)
        os.mkdir(native)
        shutil.copy(os.path.join(self.site, "MERU.HLP"), native)
        self.snap("MERU.HLP", ["s", "text:SAVED.TXT", "enter"], folder=native)
        expected = pathlib.Path(native, "SAVED.TXT").read_bytes()
        self.assertGreater(len(expected), 1000)
        downloaded = pathlib.Path(self.downloads, "SAVED.TXT")
        deadline = time.monotonic() + 10
        while not downloaded.exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(downloaded.read_bytes(), expected)

    def test_print_reaches_the_print_out(self):
        self.open("?arg=/Q")
        self.tab.evaluate("videziza.noPrintDialog = true")
        self.press("p")
        self.tab.wait_for("videziza.prints.length > 0 || videziza.idleAt === videziza.keysTaken", 30)
        # The status box may ask before it prints: Enter answers it.
        if not self.tab.evaluate("videziza.prints.length > 0"):
            self.press("enter")
        self.tab.wait_for("videziza.prints.length > 0", 60)
        printed = self.tab.evaluate("videziza.prints[0]")
        self.assertIn("a full-screen colour text viewer", printed)
        pdf = base64.b64decode(self.tab.send("Page.printToPDF", {})["data"])
        path = os.path.join(self.tmp, "print.pdf")
        pathlib.Path(path).write_bytes(pdf)
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
        self.assertIn("a full-screen colour text viewer", text)

    def test_picker_and_drop_open_a_document(self):
        self.open("?arg=/Q")
        path = os.path.join(self.site, "ROWS43.TXT")
        document = self.tab.send("DOM.getDocument", {})["root"]["nodeId"]
        picker = self.tab.send("DOM.querySelector", {"nodeId": document, "selector": "#picker"})["nodeId"]
        self.tab.send("DOM.setFileInputFiles", {"nodeId": picker, "files": [path]})
        type(self).sent = 0
        self.tab.wait_for("videziza.running && videziza.idleAt === 0 && videziza.rows[0].includes('ROWS43.TXT')")
        self.assert_screen("ROWS43.TXT", [])
        # A drop hands the page the file as a drag from the desktop does.
        self.tab.evaluate("""(async () => {
            const bytes = await (await fetch('COLS40.TXT')).arrayBuffer();
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'COLS40.TXT'));
            document.getElementById('screen').dispatchEvent(
                new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        })()""")
        self.tab.wait_for("videziza.running && videziza.idleAt === 0 && videziza.rows[0].length === 40")
        self.assert_screen("COLS40.TXT", [])

    def test_buttons_give_the_keys_the_browser_keeps(self):
        # Each viewer key that a browser may keep has a button; each button gives its key.
        cases = [("F1", ["f1"]), ("F2", ["f2"]), ("F5", ["f5"]), ("F9", ["f9"]), ("F10", ["f10"]),
                 ("Ctrl+Q", ["ctrl+q"]), ("Alt+X", ["alt+x"])]
        for label, keys in cases:
            with self.subTest(button=label):
                self.open("?arg=/Q")
                if label == "F9":
                    self.tab.evaluate("videziza.noPrintDialog = true")
                self.tab.evaluate(f"Array.from(document.querySelectorAll('button[data-key]'))"
                                  f".find(b => b.textContent.startsWith('{label} ')).click()")
                type(self).sent = 1
                self.settle()
                self.assert_screen("MERU.HLP", keys)

    def test_end_then_view_again(self):
        self.open("?arg=/Q")
        self.press("esc")
        self.tab.wait_for("videziza.ended")
        self.assertEqual(self.tab.evaluate("videziza.exitCode"), 0)
        self.tab.evaluate("document.getElementById('again').click()")
        type(self).sent = 0
        self.tab.wait_for("videziza.running && videziza.idleAt === 0")
        self.assert_screen("MERU.HLP", [])

    def test_notes_appear_under_the_screen(self):
        self.open("?doc=NOSUCH.TXT&arg=/Q")
        self.assertEqual(self.tab.evaluate("document.getElementById('notes').textContent"), "")
        self.press("esc")
        self.tab.wait_for("videziza.ended")
        self.assertIn("NOSUCH.TXT", self.tab.evaluate("document.getElementById('notes').textContent").upper())

    def test_single_file_page_opens_from_disk_offline(self):
        page = os.path.join(self.tmp, "MERU page.html")
        subprocess.run([PAGE, os.path.join(self.site, "MERU.HLP"), "-o", page], check=True, timeout=60)
        self.tab.send("Network.enable")
        self.tab.send("Network.emulateNetworkConditions",
                      {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            self.tab.evaluate("window.left = true")
            self.tab.navigate(pathlib.Path(page).as_uri())
            type(self).sent = 0
            self.tab.wait_for("!window.left && window.videziza && ((videziza.running && videziza.idleAt === 0) || videziza.ended)")
            self.assert_screen("MERU.HLP", [])
            self.assertEqual(self.tab.evaluate("performance.getEntriesByType('resource').length"), 0)
            self.press("pgdn")
            self.assert_screen("MERU.HLP", ["pgdn"])
        finally:
            self.tab.send("Network.emulateNetworkConditions",
                          {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def test_single_file_page_opens_from_disk_in_firefox(self):
        if bidi.find_firefox() is None:
            self.skipTest("Firefox ESR is not installed (scripts/packages/web.txt lists it)")
        page = os.path.join(self.tmp, "firefox page.html")
        subprocess.run([PAGE, os.path.join(self.site, "COLS40.TXT"), "-o", page], check=True, timeout=60)
        profile = os.path.join(self.tmp, "firefox-profile")
        os.makedirs(profile, exist_ok=True)
        firefox = bidi.Firefox(profile)
        try:
            firefox.navigate(pathlib.Path(page).as_uri())
            firefox.wait_for("window.videziza && videziza.running && videziza.idleAt === 0")
            firefox.wait_for("videziza.phase === 3", 5)
            data = json.loads(firefox.evaluate(f"JSON.stringify({CANVAS})"))
            # Nothing was fetched: the page holds everything.
            self.assertEqual(firefox.evaluate("performance.getEntriesByType('resource').length"), 0)
        finally:
            firefox.close()
        self.assertIsNotNone(data)
        self.assert_screen("COLS40.TXT", [], canvas=(data[0], data[1], base64.b64decode(data[2])))

    def test_idle_page_draws_nothing(self):
        self.open("?arg=/Q")
        frames = self.tab.evaluate("videziza.frames")
        time.sleep(2)
        self.assertEqual(self.tab.evaluate("videziza.frames"), frames)


def main():
    global WEB_DIR, SNAP, SOURCE, PAGE
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    WEB_DIR, SNAP, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
    PAGE = os.path.join(os.path.dirname(WEB_DIR), "videziza-page")
    if cdp.find_chromium() is None:
        print("skipped: no Chromium is installed (scripts/packages/web.txt lists it)")
        return 77
    if not os.path.exists(os.path.join(WEB_DIR, "videziza.wasm")):
        print(f"skipped: the web build is missing in {WEB_DIR} (cmake --preset web && cmake --build --preset web)")
        return 77
    program = unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
