"""compare_screen.py SNAP.png SCREEN.png [SX SY TOL [DIFF.png]]: finds the snapshot, scaled by SX x SY, in the
screenshot and prints the share of its pixels that are equal (within TOL per component)."""
import sys
import numpy as np
from PIL import Image
snap = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(np.int16)
scr = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(np.int16)
sx = int(sys.argv[3]) if len(sys.argv) > 3 else 1
sy = int(sys.argv[4]) if len(sys.argv) > 4 else 1
tol = int(sys.argv[5]) if len(sys.argv) > 5 else 0
H, W, _ = snap.shape
big = np.repeat(np.repeat(snap, sy, axis=0), sx, axis=1)
bh, bw, _ = big.shape
# Coarse search on a grid of sample points, then a full count at the candidates: each sample point
# is compared at every offset at once (scores[oy, ox]); the first best offset in reading order wins.
ys = np.linspace(0, bh - 1, 24).astype(int)
xs = np.linspace(0, bw - 1, 24).astype(int)
ny, nx = scr.shape[0] - bh + 1, scr.shape[1] - bw + 1
scores = np.zeros((ny, nx), dtype=int)
for y in ys:
    for x in xs:
        scores += np.all(np.abs(scr[y:y + ny, x:x + nx] - big[y, x]) <= tol, axis=2)
at = np.unravel_index(np.argmax(scores), scores.shape)
best = (scores[at], (int(at[1]), int(at[0])))
# The samples can miss a shift of a pixel or two (doubled pixels, a border of one colour): the
# neighbours of the best offset are compared whole too.
best_equal = None
for dy in range(-2, 3):
    for dx in range(-2, 3):
        x, y = best[1][0] + dx, best[1][1] + dy
        if x < 0 or y < 0 or y + bh > scr.shape[0] or x + bw > scr.shape[1]:
            continue
        equal_here = np.all(np.abs(scr[y:y + bh, x:x + bw] - big) <= tol, axis=2)
        if best_equal is None or equal_here.mean() > best_equal.mean():
            best_equal, ox, oy = equal_here, x, y
equal = best_equal
print('offset', (ox, oy), 'equal %.3f%%' % (100.0 * equal.mean()))
if len(sys.argv) > 6:
    Image.fromarray((~equal * 255).astype(np.uint8)).save(sys.argv[6])
