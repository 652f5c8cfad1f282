# Writes the vendor windows' and the account storage's art (RGBA) with the standard library
# only:
#   python3 make_store_vendor_art.py
# bag_buttons.png (256 x 128: 20 cells of 32 x 32, eight a row; image i shows kind i / 4 (the
# bag slots 0 and 4, 1, 2, 3, the equipped items) in state i % 4: plain, greyed (disabled or
# pushed), checked (a gold rim), checked and pushed (the rim, darker)); guild_service_icons.png
# (256 x 256: 14 cells of 64 x 64, four a row, each a disc of its own hue with its number);
# storage_tabs.png (256 x 256: 18 cells of 32 x 32, eight a row: the storage pages' icons, a
# numbered slate tile each, and icon 17, the material storage, a green tile marked "M").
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

# 3 x 5 glyphs, rows top down, bit 2 the left column.
GLYPHS = {
    '0': [7, 5, 5, 5, 7], '1': [2, 6, 2, 2, 7], '2': [7, 1, 7, 4, 7], '3': [7, 1, 7, 1, 7], '4': [5, 5, 7, 1, 1],
    '5': [7, 4, 7, 1, 7], '6': [7, 4, 7, 5, 7], '7': [7, 1, 1, 1, 1], '8': [7, 5, 7, 5, 7], '9': [7, 5, 7, 1, 7],
    'M': [5, 7, 7, 5, 5],
}

def text_on(text, u, v, x0, y0, scale):
    # Whether cell point (u, v) lies on the text drawn from (x0, y0) with square pixels of scale.
    for n, ch in enumerate(text):
        gx, gy = (u - x0 - n * 4 * scale), (v - y0)
        if 0 <= gx < 3 * scale and 0 <= gy < 5 * scale:
            if GLYPHS[ch][gy // scale] >> (2 - gx // scale) & 1:
                return True
    return False

BAG_COLOURS = [(150, 100, 50), (70, 140, 70), (60, 100, 170), (140, 70, 150), (170, 170, 180)]

def bag_button(x, y):
    index = (x // 32) + 8 * (y // 32)
    if index >= 20:
        return (0, 0, 0, 0)
    kind, state = index // 4, index % 4
    u, v = x % 32, y % 32
    r, g, b = BAG_COLOURS[kind]
    if state == 1:  # greyed
        r, g, b = (r + 2 * 90) // 3, (g + 2 * 90) // 3, (b + 2 * 90) // 3
    if state == 3:  # pushed: darker
        r, g, b = r * 2 // 3, g * 2 // 3, b * 2 // 3
    rim = u < 3 or v < 3 or u > 28 or v > 28
    if rim:
        return (230, 190, 60, 255) if state in (2, 3) else (40, 40, 48, 255)
    # The bag: a rounded body with a strap; the equipped items a shield.
    if kind == 4:
        inside = 8 <= u <= 23 and 7 <= v <= 24 and (v < 18 or abs(u - 15.5) < (25 - v) * 0.9)
    else:
        inside = (7 <= u <= 24 and 11 <= v <= 25) or ((u - 15.5) ** 2 + (v - 10) ** 2 < 20 and v < 11 and not (u - 15.5) ** 2 + (v - 10) ** 2 < 6)
    if inside:
        return (r, g, b, 255)
    return (28, 30, 36, 255)

def hue(i, n):
    h = i * 6.0 / n
    c = [0, 0, 0]
    k = int(h) % 6
    f = h - int(h)
    table = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)]
    return tuple(int(60 + 170 * t) for t in table[k])

def guild_icon(x, y):
    index = (x // 64) + 4 * (y // 64)
    if index >= 14:
        return (0, 0, 0, 0)
    u, v = x % 64, y % 64
    d2 = (u - 31.5) ** 2 + (v - 31.5) ** 2
    if d2 > 29 ** 2:
        return (0, 0, 0, 0)
    if text_on(str(index + 1), u, v, 20 if index + 1 >= 10 else 26, 22, 4) if index + 1 < 10 else text_on(str(index + 1), u, v, 16, 22, 4):
        return (250, 250, 250, 255)
    r, g, b = hue(index, 14)
    if d2 > 26 ** 2:
        return (30, 30, 30, 255)
    return (r, g, b, 255)

def storage_tab(x, y):
    index = (x // 32) + 8 * (y // 32)
    if index >= 18:
        return (0, 0, 0, 0)
    u, v = x % 32, y % 32
    if u < 2 or v < 2 or u > 29 or v > 29:
        return (20, 20, 24, 255)
    label = 'M' if index == 17 else str(index + 1)
    x0 = 10 if len(label) == 1 else 4
    if text_on(label, u, v, x0, 6, 4 if len(label) == 1 else 3) if len(label) == 1 else text_on(label, u, v, x0, 8, 3):
        return (250, 240, 200, 255)
    return (60, 140, 70, 255) if index == 17 else (70, 90, 130, 255)

png('bag_buttons.png', 256, 128, bag_button)
png('guild_service_icons.png', 256, 256, guild_icon)
png('storage_tabs.png', 256, 256, storage_tab)
