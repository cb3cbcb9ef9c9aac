#!/usr/bin/env python3
"""The code-map check fails for a source file that ARCHITECTURE.md does not name."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_code_map.py"


def check(architecture: str, files: list[str]) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        pathlib.Path(root, "ARCHITECTURE.md").write_text(architecture, encoding="utf-8")
        for name in files:
            path = pathlib.Path(root, "src", name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("", encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


class CodeMap(unittest.TestCase):
    def test_named_files_pass(self):
        text = "pc/ `cells.*` the cells; keys.hpp the keys; snap/main.cpp and main.cpp\n"
        result = check(text, ["pc/cells.cpp", "pc/cells.hpp", "pc/keys.hpp", "main.cpp", "snap/main.cpp"])
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_unnamed_files_fail(self):
        cases = [
            ("cells.* the cells\n", ["pc/cells.cpp", "pc/new_thing.cpp"], "src/pc/new_thing.cpp"),
            ("old_cells.* the cells\n", ["pc/cells.cpp"], "src/pc/cells.cpp"),
            # A name two folders share must be named with its folder.
            ("main.cpp runs it\n", ["main.cpp", "snap/main.cpp"], "src/snap/main.cpp"),
        ]
        for text, files, missing in cases:
            with self.subTest(missing=missing):
                result = check(text, files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(missing + ":", result.stdout)


if __name__ == "__main__":
    unittest.main()
