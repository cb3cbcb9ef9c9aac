#!/usr/bin/python3
"""Checksums of the adapter's built-in glyphs, read from the TrueType conversions of the ROM fonts
(Debian's fonts-pc and fonts-pc-extra) by a rasteriser of its own, independent of FreeType.

Each font is a pixel font: every glyph outline is a set of straight-edged contours on a grid of
100 font units per pixel. A pixel is ink where the nonzero winding number at its centre is not 0.
A code page 437 byte takes the glyph of its Unicode character (the PC's symbols for 1 to 31 and
127, byte 0 and 255 blank).

The output holds, for every character height 8 to 32, one FNV-1a hash per glyph of the font that
the character set change builds at that height from the ROM fonts; tests compare the fonts the
viewer reads and builds with it. It holds checksums only, no glyph bits.

usage: scripts/rom_glyphs.py [FONTDIR] > tests/fixtures/rom_glyph_hashes.txt
"""
import sys

from fontTools.ttLib import TTFont

FONTS = {8: "Px_IBM_BIOS.ttf", 14: "Px_IBM_EGA8.ttf", 16: "Px_IBM_VGA8.ttf"}
UNITS_PER_PIXEL = 100

# The PC's symbols for the control bytes 1 to 31 and for 127.
SYMBOLS = [
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]


def unicode_of(byte):
    if byte in (0, 255):
        return None
    if 1 <= byte <= 31:
        return SYMBOLS[byte - 1]
    if byte == 127:
        return 0x2302
    return ord(bytes([byte]).decode("cp437"))


def winding(contours, x, y):
    """Nonzero winding number of the point (x, y) for closed polygons."""
    w = 0
    for pts in contours:
        n = len(pts)
        for i in range(n):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % n]
            if y0 <= y < y1 or y1 <= y < y0:
                cross_x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if cross_x > x:
                    w += 1 if y1 > y0 else -1
    return w


def read_font(path, height):
    font = TTFont(path)
    if font["head"].unitsPerEm not in (800, 1600):
        raise SystemExit(f"{path}: unexpected units per em")
    ascent = font["hhea"].ascent
    descent = -font["hhea"].descent
    if (ascent + descent) != height * UNITS_PER_PIXEL:
        raise SystemExit(f"{path}: not {height} pixels high")
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    glyphs = []
    for byte in range(256):
        rows = [0] * height
        cp = unicode_of(byte)
        if cp is not None and cp in cmap:
            g = glyf[cmap[cp]]
            contours = []
            if g.numberOfContours > 0:
                coords, ends, flags = g.getCoordinates(glyf)
                if any((f & 1) == 0 for f in flags):
                    raise SystemExit(f"{path}: a curved outline in {cmap[cp]}")
                start = 0
                for end in ends:
                    contours.append([tuple(coords[i]) for i in range(start, end + 1)])
                    start = end + 1
            for r in range(height):
                y = ascent - (r + 0.5) * UNITS_PER_PIXEL
                bits = 0
                for c in range(8):
                    x = (c + 0.5) * UNITS_PER_PIXEL
                    if winding(contours, x, y) != 0:
                        bits |= 0x80 >> c
                rows[r] = bits
        glyphs.append(rows)
    return glyphs


def source_row(height, r):
    """The source row (from 1) of glyph row r (from 1) at this height, 0 for a blank row."""
    if height == 9:
        return r if r <= 8 else 0
    if height in (10, 11):
        return r - 1 if 2 <= r <= 9 else 0
    if height == 12:
        return r + 1
    if height in (13, 15):
        return r
    if height == 17:
        return min(r, 16)
    if height in (18, 19):
        return 1 if r == 1 else (r - 1 if r <= 17 else 16)
    import math

    return math.floor(r / height * 16 + 0.5)


def source_height(height):
    if height <= 11:
        return 8
    if height <= 14:
        return 14
    return 16


def fnv1a(rows):
    h = 0x811C9DC5
    for b in rows:
        h ^= b
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/pc"
    rom = {h: read_font(f"{folder}/{name}", h) for h, name in FONTS.items()}
    print("# FNV-1a hashes of the 256 glyphs of every character height, from scripts/rom_glyphs.py")
    for height in range(8, 33):
        sh = source_height(height)
        hashes = []
        for byte in range(256):
            src = rom[sh][byte]
            if height == sh:
                rows = src
            else:
                rows = []
                for r in range(1, height + 1):
                    j = source_row(height, r)
                    rows.append(src[j - 1] if j >= 1 else 0)
            hashes.append(f"{fnv1a(rows):08x}")
        print(height, " ".join(hashes))


if __name__ == "__main__":
    main()
