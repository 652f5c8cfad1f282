# Writes terrain.pgm, the test map's 64 x 64 height image (plain PGM, one sample every 96
# world units, north row first):  python3 make_terrain.py
# Pixel 64 is sea level; each pixel step is 16 world units (see test_map.txt). Sea-level
# plain at 72 (128 units up); a plateau at 104 (x 8-19, y 8-19); its east side a cliff that
# drops 32 steps (512 units) within one sample, too steep to walk; its south side a ramp
# down 2 steps a sample; a basin below sea level (down to 40) round (48, 48).
import math
W = H = 64
img = [[72] * W for _ in range(H)]
for y in range(8, 20):
    for x in range(8, 20):
        img[y][x] = 104
for y in range(20, 36):                      # the ramp south of the plateau
    for x in range(8, 20):
        img[y][x] = 104 - 2 * (y - 19)
for y in range(H):
    for x in range(W):
        d = math.hypot(x - 48, y - 48)
        if d < 10:
            img[y][x] = 40 + int(round(32 * (d / 10) ** 2))
lines = ['P2', '# test map heights: pixel 64 = sea level, 16 units a step', f'{W} {H}', '255']
for row in img:
    lines.append(' '.join(str(v) for v in row))
open('terrain.pgm', 'w').write('\n'.join(lines) + '\n')
