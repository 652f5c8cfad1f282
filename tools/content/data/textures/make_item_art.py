# Writes the item slot's art (RGBA) with the standard library only:
#   python3 make_item_art.py
# Every atlas is drawn as numbered cells (the cell's index in a 3 x 5 digit font over a tint
# that changes with the index), so a picture shows which cell was chosen:
# item_background.png (128 x 128, four 52 x 64 cells: an opaque slot backdrop with a rim),
# item_overlay.png (128 x 128, four 52 x 64 cells: a clear middle under a coloured rim),
# item_hotkeys.png (128 x 128, 24 x 24 cells), item_digits.png (128 x 64, 20 x 20 cells: the
# digits 0-9 and the marks), item_hidden.png (64 x 64: a large light 7 over grey) and
# item_mark_b.png (32 x 32: a corner flag); gold_icons.png (64 x 32: two coins).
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
FONT = ['111101101101111', '010110010010111', '111001111100111', '111001111001111', '101101111001001',
        '111100111001111', '111100111101111', '111001001001001', '111101111101111', '111101111001111']
def ink(number, u, v, scale):
    # The number's digits side by side, each 3 x 5 at `scale` texels a dot, from (2, 2).
    digits = str(number)
    u -= 2
    v -= 2
    if u < 0 or v < 0 or v >= 5 * scale: return False
    index, du = divmod(u, 4 * scale)
    if index >= len(digits) or du >= 3 * scale: return False
    return FONT[int(digits[index])][(v // scale) * 3 + du // scale] == '1'
TINTS = [(200, 60, 60), (60, 170, 60), (60, 90, 210), (210, 170, 40), (160, 60, 190), (40, 170, 170)]
def atlas(cw, ch, w, h, scale, clear_middle):
    columns = w // cw
    def pixel(x, y):
        col, row, u, v = x // cw, y // ch, x % cw, y % ch
        if col >= columns or row >= h // ch: return (0, 0, 0, 0)
        cell = row * columns + col
        tint = TINTS[cell % len(TINTS)]
        if ink(cell, u, v, scale): return (255, 255, 255, 255)
        edge = min(u, v, cw - 1 - u, ch - 1 - v)
        if edge < 2: return tint + (255,)
        if clear_middle: return (0, 0, 0, 0)
        return tuple(c // 3 for c in tint) + (255,)
    return pixel
png('item_background.png', 128, 128, atlas(52, 64, 128, 128, 3, False))
png('item_overlay.png', 128, 128, atlas(52, 64, 128, 128, 2, True))
png('item_hotkeys.png', 128, 128, atlas(24, 24, 128, 128, 2, False))
png('item_digits.png', 128, 64, atlas(20, 20, 128, 64, 2, False))
def hidden(x, y):
    if ink(7, x - 20, y - 16, 6): return (240, 240, 240, 255)
    return (90, 90, 90, 255)
png('item_hidden.png', 64, 64, hidden)
png('item_mark_b.png', 32, 32, lambda x, y: (250, 210, 40, 255) if x + y < 24 else (0, 0, 0, 0))
# gold_icons.png (64 x 32: the platinum coin, then the gold coin).
def coin(x, y):
    u, v = x % 32 - 15.5, y - 15.5
    if u * u + v * v > 13 * 13: return (0, 0, 0, 0)
    return (200, 205, 215, 255) if x < 32 else (235, 190, 50, 255)
png('gold_icons.png', 64, 32, coin)
# colour_swatch.png (128 x 32, four 32 x 32 cells): the colour picker's resting frame (0), a
# spare cell (1), the lit frame (2), each a rim round a clear middle with its number, and the
# swatch body (3), a saturated red: the tints turn its hue and scale its saturation and value,
# which would leave a grey body grey.
def swatch(x, y):
    cell, u, v = x // 32, x % 32, y
    if cell == 3:
        return (210, 40, 40, 255) if min(u, v, 31 - u, 31 - v) >= 3 else (0, 0, 0, 0)
    if ink(cell, u - 9, v - 11, 2): return (255, 255, 255, 255)
    rims = [(90, 90, 100), (60, 170, 60), (250, 215, 70)]
    if min(u, v, 31 - u, 31 - v) < 3: return rims[cell] + (255,)
    return (0, 0, 0, 0)
png('colour_swatch.png', 128, 32, swatch)
