# Writes the inventory item slot's two background arts (RGBA) with the standard library only:
#   python3 make_slot_backgrounds.py
# The slot reads 20 cells of 52 x 64 from an art it takes to be 260 x 256 (five a row, four
# rows); the file is 256 x 256, so a cell is 51.2 texels wide on it. Each cell is an opaque
# slot backdrop with a rim and its number (the slot's art kind) in a 3 x 5 digit font, so a
# picture shows which cell a slot chose. inv_slot_back.png is the first art (cool rims),
# inv_slot_back_b.png the second, for players whose appearance field 6 is set (warm rims).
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
    digits = str(number)
    if u < 0 or v < 0 or v >= 5 * scale: return False
    index, du = divmod(u, 4 * scale)
    if index >= len(digits) or du >= 3 * scale: return False
    return FONT[int(digits[index])][(v // scale) * 3 + du // scale] == '1'
def backgrounds(rim, fill):
    def pixel(x, y):
        ax = x * 260 / 256  # the texel's place on the art the slot reads
        cell = int(ax // 52) + 5 * (y // 64)
        u, v = int(ax % 52), y % 64
        if ink(cell, u - (52 - 12 * len(str(cell)) + 3) // 2, v - 25, 3): return (150, 150, 150, 255)
        if min(u, v, 51 - u, 63 - v) < 3: return rim + (255,)
        shade = 1 - v / 160
        return tuple(int(c * shade) for c in fill) + (255,)
    return pixel
png('inv_slot_back.png', 256, 256, backgrounds((80, 110, 150), (36, 44, 56)))
png('inv_slot_back_b.png', 256, 256, backgrounds((160, 110, 60), (56, 44, 36)))
