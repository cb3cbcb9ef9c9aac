#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md names every source file under src/.

A file is named by its name up to the dot ("frame_writer.*", "frame_writer_pen.cpp",
"escapes.hpp"); where two folders hold a file of the same name, by its path under src/
("snap/main.cpp"). Usage: check_code_map.py [ROOT]; exits 1 and lists each file not named.
"""
import collections
import pathlib
import re
import sys


def unnamed(root: pathlib.Path) -> list[str]:
    text = (root / "ARCHITECTURE.md").read_text(encoding="utf-8")
    src = root / "src"
    files = sorted(p.relative_to(src).as_posix() for p in src.rglob("*") if p.suffix in (".cpp", ".hpp", ".h"))
    # How many folders hold a file of each name (a .cpp and its .hpp count once).
    stems = collections.Counter(stem for _, stem in {(str(pathlib.PurePosixPath(f).parent),
                                                        pathlib.PurePosixPath(f).stem) for f in files})
    missing = []
    for relative in files:
        path = pathlib.PurePosixPath(relative)
        name = path.stem if stems[path.stem] == 1 else str(path.with_suffix(""))
        if not re.search(r"(?<![\w])" + re.escape(name) + r"\.(\*|cpp|hpp|h)(?!\w)", text):
            missing.append(relative)
    return missing


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    missing = unnamed(root)
    for relative in missing:
        print(f"src/{relative}: not named in ARCHITECTURE.md")
    if missing:
        print(f"{len(missing)} source file(s) missing from the code map")
        return 1
    print("code map: every source file is named")
    return 0


if __name__ == "__main__":
    sys.exit(main())
