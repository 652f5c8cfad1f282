# Writes the art of the texts and marks over agents (RGBA) with the standard library only:
#   python3 make_agent_text_art.py
# number_gain.png, number_kind2.png, number_loss_enemy.png, number_loss_other.png and
# number_other.png (128 x 128 digit sheets: 4 x 4 cells of 32, the digits 0-9, then the minus
# and the plus sign, in light ink with a dark rim, one colour a sheet); bubble.png (64 x 64:
# a dark rounded box with a light rim over a pointer row 10 texels high, cut as a 6 x 4 grid,
# so that the bubble's white text reads on it); status_dots.png
# (32 x 32: four 16 x 16 dots); combo_marks.png (32 x 32: one, two and three bars);
# status_marker.png (32 x 32: a round badge with a bar).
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
# 3 x 5 dot glyphs: the digits, then minus and plus.
FONT = ['111101101101111', '010110010010111', '111001111100111', '111001111001111', '101101111001001',
        '111100111001111', '111100111101111', '111001001001001', '111101111101111', '111101111001111',
        '000000111000000', '000010111010000']
CLEAR = (0, 0, 0, 0)
def glyph_ink(glyph, u, v):
    # A glyph 3 x 5 dots of 4 texels, centred in its 32 x 32 cell: 12 x 20 from (10, 6).
    u -= 10
    v -= 6
    if u < 0 or v < 0 or u >= 12 or v >= 20: return False
    return FONT[glyph][(v // 4) * 3 + u // 4] == '1'
def sheet(colour):
    def pixel(x, y):
        glyph = (y // 32) * 4 + x // 32
        if glyph >= len(FONT): return CLEAR
        u, v = x % 32, y % 32
        if glyph_ink(glyph, u, v): return colour + (255,)
        for du in (-1, 0, 1):
            for dv in (-1, 0, 1):
                if glyph_ink(glyph, u + du, v + dv): return (20, 20, 20, 255)
        return CLEAR
    return pixel
png('number_gain.png', 128, 128, sheet((90, 230, 90)))
png('number_kind2.png', 128, 128, sheet((110, 170, 255)))
png('number_loss_enemy.png', 128, 128, sheet((255, 90, 70)))
png('number_loss_other.png', 128, 128, sheet((255, 220, 80)))
png('number_other.png', 128, 128, sheet((235, 235, 235)))
def bubble(x, y):
    # Rows from the top: the box to texel 54, then the pointer between u 28 and 36.
    if y < 54:
        cx = min(max(x, 4), 59) - x
        cy = min(max(y, 4), 49) - y
        if cx * cx + cy * cy > 16: return CLEAR
        edge = x < 1 or x > 62 or y < 1 or y > 52 or cx * cx + cy * cy > 9
        return (220, 220, 205, 255) if edge else (28, 32, 44, 220)
    half = (64 - y) * 0.4
    return (28, 32, 44, 220) if abs(x + 0.5 - 32) <= half else CLEAR
png('bubble.png', 64, 64, bubble)
DOT_COLOURS = [(230, 60, 60), (60, 200, 80), (70, 120, 240), (240, 200, 50)]
def dots(x, y):
    cell = (y // 16) * 2 + x // 16
    u, v = x % 16 - 7.5, y % 16 - 7.5
    return DOT_COLOURS[cell] + (255,) if u * u + v * v <= 30 else CLEAR
png('status_dots.png', 32, 32, dots)
def combo(x, y):
    cell = (y // 16) * 2 + x // 16
    if cell > 2: return CLEAR
    u, v = x % 16, y % 16
    if v < 3 or v > 12: return CLEAR
    bar = (u - 2) // 4
    return (250, 170, 40, 255) if 0 <= bar <= cell and (u - 2) % 4 < 3 else CLEAR
png('combo_marks.png', 32, 32, combo)
def status_marker(x, y):
    u, v = x - 15.5, y - 15.5
    if u * u + v * v > 14 * 14: return CLEAR
    if abs(u) < 3 and -9 < v < 4: return (255, 255, 255, 255)
    if abs(u) < 3 and 6 < v < 11: return (255, 255, 255, 255)
    return (200, 40, 40, 255)
png('status_marker.png', 32, 32, status_marker)
