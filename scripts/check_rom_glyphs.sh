#!/usr/bin/env bash
# Reads the ROM fonts again with scripts/rom_glyphs.py and compares its glyph checksums with
# tests/fixtures/rom_glyph_hashes.txt, which the tests compare the viewer's fonts with. Exit 77
# (skipped) when fontTools or the fonts are not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import fontTools' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || { echo "no Python with fontTools (python3-fonttools)"; exit 77; }
[ -f /usr/share/fonts/pc/Px_IBM_BIOS.ttf ] || { echo "the ROM fonts are not installed"; exit 77; }
diff <("$python" "$here/rom_glyphs.py") "$here/../tests/fixtures/rom_glyph_hashes.txt" >/dev/null ||
  { echo "the glyph checksums differ from a new reading of the fonts"; exit 1; }
echo "the glyph checksums match a new reading of the fonts"
