#!/usr/bin/env python3
"""Checks that every source file under src/ includes only the layers below it.

The program is built in layers, each a library that links only what is below it:

    pc            the modelled PC: text adapter, fonts, code page 437, the PC's keys
    platform      the machine's services as interfaces
    console       the console as a teletype into the text adapter, as plain lines, and its final text
    posix         files, child processes, the exit guard, the clock and random numbers on Linux
    fonts         the built-in fonts: the ROM fonts through FreeType, the console font
    printing      the printers: a device, a spooler's command
    display       the life every display shares (pacing, first picture, redraw, the end)
    terminal      the terminal display and keyboard
    pixels        the PC's picture in a terminal that shows images (kitty graphics, sixel)
    headless      the test machine (tests only, and the snapshot command)
    render        the PC's text picture in pixels (pure)
    png           PNG files of pictures
    window        the window display and keyboard
    browser       the browser display, keyboard, clock, files and printer (the web build)
    core          the program's state (Program and the structs it holds) and the delay unit
    program       the subsystems: startup, document, directives, screen, viewer, output,
                  effects, help
    main.cpp      builds the real machine

A project header is named by its folder under src/ ("pc/text_adapter.hpp"). System headers
with a ".h" or a folder in their name (POSIX, termios, display libraries) are the machine's and are
allowed only in the layers that stand for it. The pure layers (the PC, the interfaces, render,
core and the subsystems) may not include the standard headers that reach the operating system or
the process either: signals, threads, files and streams, clocks, process exits.

Usage: check_layers.py [SRC_DIR]; exits 1 and lists each wrong include when there is one.
"""
import pathlib
import re
import sys

SUBSYSTEMS = ["startup", "document", "directives", "screen", "viewer", "output", "effects", "help"]

# Layer of a file: the first rule whose folder prefix matches its path under src/.
LAYERS = [
    ("platform/console/", "console"),
    ("platform/posix/", "posix"),
    ("platform/fonts/", "fonts"),
    ("platform/printing/", "printing"),
    ("platform/display/", "display"),
    ("platform/terminal/", "terminal"),
    ("platform/pixels/", "pixels"),
    ("platform/headless/", "headless"),
    ("platform/window/", "window"),
    ("platform/browser/", "browser"),
    ("platform/render/", "render"),
    ("platform/png/", "png"),
    ("platform/", "platform"),
    ("pc/", "pc"),
    ("core/", "core"),
] + [(name + "/", "program") for name in SUBSYSTEMS] + [("main.cpp", "main"), ("snap/", "main"), ("web/", "main")]

# What each layer may include (layers, by name), and whether it may include machine headers.
ALLOWED = {
    "pc": ({"pc"}, False),
    "platform": ({"pc", "platform"}, False),
    "render": ({"pc", "platform", "render"}, False),
    "console": ({"pc", "platform", "console"}, False),
    "posix": ({"pc", "platform", "posix"}, True),
    "fonts": ({"pc", "platform", "posix", "fonts"}, True),
    "printing": ({"pc", "platform", "posix", "printing"}, True),
    "display": ({"pc", "platform", "console", "display"}, False),
    "terminal": ({"pc", "platform", "console", "posix", "display", "terminal"}, True),
    "window": ({"pc", "platform", "posix", "display", "render", "png", "window"}, True),
    "pixels": ({"pc", "platform", "posix", "display", "terminal", "render", "pixels"}, True),
    "png": ({"pc", "platform", "posix", "render", "png"}, True),
    "headless": ({"pc", "platform", "console", "posix", "display", "headless"}, True),
    "browser": ({"pc", "platform", "render", "console", "display", "browser"}, True),
    "core": ({"pc", "platform", "core"}, False),
    "program": ({"pc", "platform", "core", "program"}, False),
    "main": ({"pc", "platform", "console", "posix", "display", "fonts", "printing", "terminal", "pixels", "window", "render", "png", "headless", "core",
              "program", "browser", "main"}, True),
}

PURE = {"pc", "platform", "display", "render", "core", "program"}
SYSTEM_STANDARD_HEADERS = {
    "csignal", "thread", "mutex", "shared_mutex", "condition_variable", "future", "stop_token",
    "semaphore", "latch", "barrier", "filesystem", "fstream", "iostream", "chrono", "ctime", "cstdio",
    "cstdlib", "random", "locale", "clocale",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative: str) -> str | None:
    for prefix, layer in LAYERS:
        if relative.startswith(prefix):
            return layer
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h"):
            continue
        relative = path.relative_to(src).as_posix()
        layer = layer_of(relative)
        if layer is None:
            faults.append(f"{relative}: not in any layer (add its folder to {__file__})")
            continue
        allowed, machine = ALLOWED[layer]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            if kind == "<":
                if not machine and (name.endswith(".h") or "/" in name):
                    faults.append(f"{relative}:{number}: {layer} includes the machine header <{name}>")
                elif layer in PURE and name in SYSTEM_STANDARD_HEADERS:
                    faults.append(f"{relative}:{number}: {layer} is pure and includes the system header <{name}>")
                continue
            target = layer_of(name)
            if target is None or target not in allowed:
                faults.append(f"{relative}:{number}: {layer} includes \"{name}\" ({target or 'unknown'})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} wrong include(s)")
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
