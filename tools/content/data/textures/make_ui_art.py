# Writes the interface's art (RGBA) with the standard library only:
#   python3 make_ui_art.py
# window_buttons.png (128 x 32: six 21 x 21 cells along the top row, the window buttons'
# plain and pushed images: exit (a cross), restore (a box), minimise (a bar));
# dialog_body.png (128 x 128: a dark slate panel, a 3-texel light rim, drawn as a nine-part
# grid), dialog_title.png (128 x 32: the title band, a lighter slate with the same rim) and
# dialog_buttons.png (128 x 16: seven 16 x 16 buttons along the row: close (a cross), pin
# (a dot), then five plain squares).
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
def panel(w, h, fill):
    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge < 3: return (170, 176, 190, 255)
        return fill
    return pixel
def button(x, y):
    cell, u, v = x // 16, x % 16, y
    if u in (0, 15) or v in (0, 15): return (170, 176, 190, 255)
    if cell == 0 and (abs(u - v) <= 1 or abs(u - (15 - v)) <= 1) and 3 <= u <= 12: return (235, 235, 235, 255)
    if cell == 1 and (u - 7.5) ** 2 + (v - 7.5) ** 2 <= 9: return (235, 235, 235, 255)
    return (60, 66, 84, 255)
png('dialog_body.png', 128, 128, panel(128, 128, (36, 40, 52, 240)))
png('dialog_title.png', 128, 32, panel(128, 32, (70, 78, 100, 255)))
png('dialog_buttons.png', 128, 16, button)
