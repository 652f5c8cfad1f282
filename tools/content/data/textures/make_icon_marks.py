# Writes the skill icons' frame overlays and character creation's step marks (RGBA) with the
# standard library only:
#   python3 make_icon_marks.py
# icon_overlays.png (256 x 128: five cells of 56 x 56, four a row): 0 the icon frame (a silver
# rim, clear inside), 1 an empty slot's frame (a dark rim over a faint veil), 2 the elite mark
# (a gold rim), 3 and 4 the two corner marks (a blue triangle top left, a red one top right);
# step_marks.png (64 x 64: four cells of 32 x 32, two a row): 0 a plain ring, 1 the done tick
# (green), 2 a step's disc (slate with a light rim), 3 a lit disc (gold).
import struct, zlib

def png(name, w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    open(name, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))

CLEAR = (0, 0, 0, 0)

def overlay(x, y):
    if x >= 224 or y >= 112:
        return CLEAR
    index = x // 56 + 4 * (y // 56)
    if index >= 5:
        return CLEAR
    u, v = x % 56, y % 56
    edge = min(u, v, 55 - u, 55 - v)
    if index == 0:
        if edge == 0:
            return (30, 30, 36, 255)
        return (190, 190, 200, 255) if edge < 3 else CLEAR
    if index == 1:
        if edge < 3:
            return (80, 80, 90, 255)
        return (0, 0, 0, 110)
    if index == 2:
        return (235, 190, 50, 255) if edge < 4 else CLEAR
    if index == 3:
        return (60, 120, 230, 255) if 2 <= u and 2 <= v and u + v < 18 else CLEAR
    return (220, 50, 50, 255) if u <= 53 and 2 <= v and (53 - u) + v < 18 else CLEAR

def mark(x, y):
    index = x // 32 + 2 * (y // 32)
    u, v = x % 32 - 15.5, y % 32 - 15.5
    d2 = u * u + v * v
    if index == 0:
        return (200, 200, 210, 255) if 11 ** 2 <= d2 <= 13 ** 2 else CLEAR
    if index == 1:
        # A tick: the short stroke down to the right, the long one up to the right.
        a = abs((u + 6) - (v - 2)) <= 2.2 and -8 <= u <= -1 and -3 <= v <= 7
        b = abs((u - 1) + (v - 6)) <= 2.2 and -2 <= u <= 10 and -6 <= v <= 7
        return (60, 200, 80, 255) if a or b else CLEAR
    if index == 2:
        if d2 > 13 ** 2:
            return CLEAR
        return (220, 225, 235, 255) if d2 > 11 ** 2 else (60, 72, 96, 255)
    if d2 > 13 ** 2:
        return CLEAR
    return (255, 240, 170, 255) if d2 > 11 ** 2 else (220, 170, 40, 255)

png('icon_overlays.png', 256, 128, overlay)
png('step_marks.png', 64, 64, mark)
