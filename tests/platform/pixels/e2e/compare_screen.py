"""compare_screen.py SNAP.png SCREEN.png [SX SY TOL [DIFF.png]]: finds the snapshot, scaled by SX x SY, in the
screenshot and prints the share of its pixels that are equal (within TOL per component)."""
import sys
import numpy as np
from PIL import Image
snap = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)
scr = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)
sx = int(sys.argv[3]) if len(sys.argv) > 3 else 1
sy = int(sys.argv[4]) if len(sys.argv) > 4 else 1
tol = int(sys.argv[5]) if len(sys.argv) > 5 else 0
H, W, _ = snap.shape
big = np.repeat(np.repeat(snap, sy, axis=0), sx, axis=1)
bh, bw, _ = big.shape
best = (-1, None)
# Coarse search on a grid of sample points, then a full count at the candidates.
ys = np.linspace(0, bh - 1, 24).astype(int)
xs = np.linspace(0, bw - 1, 24).astype(int)
sample = big[np.ix_(ys, xs)]
for oy in range(0, scr.shape[0] - bh + 1):
    for ox in range(0, scr.shape[1] - bw + 1):
        part = scr[np.ix_(ys + oy, xs + ox)]
        score = np.sum(np.all(np.abs(part - sample) <= tol, axis=2))
        if score > best[0]:
            best = (score, (ox, oy))
ox, oy = best[1]
region = scr[oy:oy + bh, ox:ox + bw]
equal = np.all(np.abs(region - big) <= tol, axis=2)
print('offset', (ox, oy), 'equal %.3f%%' % (100.0 * equal.mean()))
if len(sys.argv) > 6:
    Image.fromarray((~equal * 255).astype(np.uint8)).save(sys.argv[6])
