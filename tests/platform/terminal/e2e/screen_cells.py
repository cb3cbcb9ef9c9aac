"""screen_cells.py EXPECTED GEOMETRY SHOT.png WAIT_S [off]: takes screenshots of the X server into SHOT.png
until the terminal's cells show the colours that EXPECTED (expected_cells' output) names, for at
most WAIT_S seconds, and prints the cells that still differ. GEOMETRY is "X Y WIDTH HEIGHT COLUMNS
ROWS": the terminal window on the screen and its size in cells.

A cell's background is its most frequent colour: that of the PC cell's background, or of its
foreground for the block and shade glyphs, which a terminal font may draw over more or less than
half the cell. Its foreground is the strongest ink within the cell: antialiasing blends
it over the background, so the inkiest colour must lie on the line from the background to the PC
cell's foreground, a good part of the way to it (a thin stroke that falls between two pixel
columns reaches less than half of it), wherever the glyph has ink and differs from its background; a blinking glyph may be in
its off phase, with no ink at all ("off": it must be, so that the text is seen to blink). Around the PC screen every cell is the border colour."""
import subprocess
import sys
import time

import numpy as np
from PIL import Image

# Glyphs that cover half the cell or more: the shades and the blocks.
HEAVY = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}
# Glyphs without ink: NUL, blank and the non-breaking blank.
BLANK = {0x00, 0x20, 0xFF}
# The largest difference of a component that counts as the same colour.
TOLERANCE = 24


def read_expected(path):
    with open(path) as f:
        head = f.readline().split()
        columns, rows, border = int(head[0]), int(head[1]), head[2]
        cells = [[word.split(':') for word in f.readline().split()] for _ in range(rows)]
    return columns, rows, rgb(border), cells


def rgb(text):
    return np.array([int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)])


def name(c):
    return '#%02x%02x%02x' % tuple(int(v) for v in c)


def compare(image, geometry, expected, blink_off):
    x, y, width, height, columns, rows = geometry
    cw, ch = width // columns, height // rows
    # The terminal's margins share what is left of the window.
    left, top = x + (width - columns * cw) // 2, y + (height - rows * ch) // 2
    pc_columns, pc_rows, border, cells = expected
    row_offset, column_offset = max(0, (rows - pc_rows) // 2), max(0, (columns - pc_columns) // 2)
    differences = []
    for r in range(rows):
        for c in range(columns):
            block = image[top + r * ch:top + (r + 1) * ch, left + c * cw:left + (c + 1) * cw].reshape(-1, 3)
            colours, counts = np.unique(block, axis=0, return_counts=True)
            dominant = colours[np.argmax(counts)]
            pr, pc = r - row_offset, c - column_offset
            where = 'row %d column %d' % (r, c)
            if not (0 <= pr < pc_rows and 0 <= pc < pc_columns):
                if np.abs(dominant - border).max() > TOLERANCE:
                    differences.append('%s (border): %s, not %s' % (where, name(dominant), name(border)))
                continue
            glyph, fg, bg, blinks = int(cells[pr][pc][0], 16), rgb(cells[pr][pc][1]), rgb(cells[pr][pc][2]), cells[pr][pc][3] == '1'
            where += ' (PC %d, %d, glyph %02x)' % (pr, pc, glyph)
            allowed = [bg, fg] if glyph in HEAVY else [bg]
            if min(np.abs(dominant - a).max() for a in allowed) > TOLERANCE:
                differences.append('%s: background %s, not %s' % (where, name(dominant), name(bg)))
                continue
            if glyph in BLANK or glyph in HEAVY or np.abs(fg - bg).max() <= TOLERANCE:
                continue
            # Each colour of the cell as a blend of the foreground over the background: the share
            # of the foreground, and how far it lies off the line between the two.
            d = fg - dominant
            share = (colours - dominant) @ d / float(d @ d)
            ink = np.argmax(share)
            off = np.abs(colours[ink] - (dominant + share[ink] * d)).max()
            if blinks and blink_off:
                if share[ink] >= 0.15:
                    differences.append('%s: a blinking glyph in its off phase' % where)
            elif share[ink] < 0.15:
                if not blinks:
                    differences.append('%s: no glyph on %s' % (where, name(dominant)))
            elif share[ink] < 0.35 or off > TOLERANCE:
                differences.append('%s: foreground %s, not %s' % (where, name(colours[ink]), name(fg)))
    return differences


def main():
    expected = read_expected(sys.argv[1])
    geometry = [int(v) for v in sys.argv[2].split()]
    shot, wait_s = sys.argv[3], float(sys.argv[4])
    blink_off = sys.argv[5:] == ['off']
    deadline = time.monotonic() + wait_s
    while True:
        subprocess.run(['import', '-window', 'root', shot], check=True)
        image = np.asarray(Image.open(shot).convert('RGB')).astype(int)
        differences = compare(image, geometry, expected, blink_off)
        if not differences or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    if differences:
        print('%d cells differ, the first:' % len(differences))
        for line in differences[:12]:
            print('  ' + line)
        sys.exit(1)
    print('all %d cells as expected' % (geometry[4] * geometry[5]))


if __name__ == '__main__':
    main()
