# Writes window_buttons.png (128 x 32 RGBA: six 21 x 21 cells along the top row, the window
# buttons' plain and pushed images: exit (a cross), restore (a box), minimise (a bar)) with
# the standard library only:
#   python3 make_window_buttons.py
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
def glyph(kind, u, v):
    if kind == 0: return abs(u - v) <= 1 or abs(u - (20 - v)) <= 1          # the cross
    if kind == 1: return (u in (5, 6, 14, 15) and 5 <= v <= 15) or (v in (5, 6, 14, 15) and 5 <= u <= 15)
    return 13 <= v <= 15 and 5 <= u <= 15                                    # the bar
def button(x, y):
    cell, u, v = x // 21, x % 21, y
    if cell >= 6 or v >= 21: return (0, 0, 0, 0)
    pushed = cell % 2 == 1
    if u == 0 or v == 0 or u == 20 or v == 20: return (200, 200, 200, 255)
    if 3 <= u <= 17 and 3 <= v <= 17 and glyph(cell // 2, u, v): return (240, 240, 240, 255)
    return (120, 40, 30, 255) if pushed else (50, 50, 60, 255)
png('window_buttons.png', 128, 32, button)
