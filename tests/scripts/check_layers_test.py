#!/usr/bin/env python3
"""The layer check refuses what it is there to refuse: each case plants one include in a small
tree and runs the check on it."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"


def check(files: dict[str, str]) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        result = check({
            "pc/cells.hpp": "#include <cstdint>\n#include <string>\n",
            "viewer/page.cpp": '#include <algorithm>\n#include "pc/cells.hpp"\n#include "platform/files.hpp"\n',
            "platform/posix/files.cpp": "#include <unistd.h>\n#include <csignal>\n",
        })
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_refused_includes(self):
        cases = [
            ("viewer/page.cpp", "#include <csignal>\n", "pure"),
            ("effects/fade.cpp", "#include <thread>\n", "pure"),
            ("pc/fonts.cpp", "#include <cstdio>\n", "pure"),
            ("platform/render/renderer.cpp", "#include <chrono>\n", "pure"),
            ("platform/files.hpp", "#include <cstdlib>\n", "pure"),
            ("core/delay.cpp", "#include <unistd.h>\n", "machine header"),
            ("document/loader.cpp", '#include "platform/posix/posix_files.hpp"\n', "posix"),
            ("pc/key.hpp", '#include "platform/keyboard.hpp"\n', "platform"),
            ("platform/console/teletype.cpp", '#include "platform/terminal/escapes.hpp"\n', "terminal"),
            ("nowhere/thing.cpp", "", "not in any layer"),
        ]
        for name, text, why in cases:
            with self.subTest(name=name, text=text):
                result = check({name: text})
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(why, result.stdout)


if __name__ == "__main__":
    unittest.main()
