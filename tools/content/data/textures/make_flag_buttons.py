# Writes flag_buttons.png (256 x 512 RGBA: 27 flag-button images of 64 x 64, four a row from
# the top left) with the standard library only:
#   python3 make_flag_buttons.py
# Neighbouring buttons overlap by half their cell on the compass, so each is a disc of 15
# pixels' radius in its cell's middle.
# Images b, b+4, .., b+20 are button b (the party's in gold, heroes 1 to 3 in red, green and
# blue) normal, hovered, with its flag placed, hovered while placed or pending, pending and
# not available; 24, 25, 26 the clear-flags button normal, hovered and with no flag placed.
import math, struct, zlib
W, H, CELL = 256, 512, 64
COLOURS = [(230, 190, 60), (220, 70, 60), (70, 190, 80), (70, 120, 230)]
pixels = [[(0, 0, 0, 0)] * W for _ in range(H)]

def disc(cx, cy, x, y):
    return math.hypot(x + 0.5 - cx, y + 0.5 - cy)

def button(index, colour, ring, fill, pennant):
    ox, oy = (index % 4) * CELL, (index // 4) * CELL
    for y in range(CELL):
        for x in range(CELL):
            d = disc(32, 32, x, y)
            if d > 15:
                continue
            if d > 12.5:
                c = ring + (255,)
            else:
                c = fill + (230,)
            # The pennant: a pole and a triangle in the button's colour.
            if pennant and 26 <= x <= 27 and 23 <= y <= 41:
                c = (240, 240, 240, 255)
            if pennant and 28 <= x <= 39 and 23 <= y <= 32 and (y - 23) <= 9 - (x - 28) * 9 / 11:
                c = colour + (255,)
            pixels[oy + y][ox + x] = c

def clear(index, ring, cross):
    ox, oy = (index % 4) * CELL, (index // 4) * CELL
    for y in range(CELL):
        for x in range(CELL):
            d = disc(32, 32, x, y)
            if d > 15:
                continue
            c = ring + (255,) if d > 12.5 else (40, 40, 48, 220)
            if d <= 10 and (abs((x - 32) - (y - 32)) <= 2 or abs((x - 32) + (y - 32)) <= 2):
                c = cross + (255,)
            pixels[oy + y][ox + x] = c

def dim(c, f):
    return tuple(int(v * f) for v in c)

for b, colour in enumerate(COLOURS):
    button(b, colour, (120, 120, 130), (50, 50, 60), True)                # normal
    button(b + 4, colour, (230, 230, 240), (70, 70, 84), True)            # hovered
    button(b + 8, colour, colour, dim(colour, 0.45), True)                # placed
    button(b + 12, colour, (255, 255, 255), dim(colour, 0.6), True)       # hovered, placed or pending
    button(b + 16, colour, (255, 240, 120), (90, 80, 40), True)           # pending
    button(b + 20, (90, 90, 90), (60, 60, 64), (30, 30, 34), True)        # not available
clear(24, (150, 150, 160), (230, 80, 70))
clear(25, (240, 240, 250), (255, 110, 100))
clear(26, (70, 70, 76), (90, 90, 96))

rows = []
for y in range(H):
    row = bytearray([0])
    for x in range(W):
        row += bytes(pixels[y][x])
    rows.append(bytes(row))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
open('flag_buttons.png', 'wb').write(png)
