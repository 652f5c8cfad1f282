# Writes bar.png (256 x 128 RGBA: the health bar's atlas, rows of 32 texels: the frame, the
# highlighted frame, the fill and the empty part, each sampled 2 texels in from its edges) and
# marker.png (32 x 32 RGBA: the selection marker, a yellow arrow pointing down) with the
# standard library only:
#   python3 make_overhead.py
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
def bar(x, y):
    row, v = y // 32, y % 32
    edge = v < 5 or v > 26 or x < 5 or x > 250
    if row == 0: return (16, 16, 16, 255) if edge else (0, 0, 0, 0)
    if row == 1: return (255, 255, 255, 255) if edge else (0, 0, 0, 0)
    if row == 2: return (220, 30, 20, 255)
    return (40, 40, 40, 160)
def marker(x, y):
    inside = y >= 4 and y <= 28 and abs(x + 0.5 - 16) <= (28 - y) * 0.5
    return (255, 220, 40, 255) if inside else (0, 0, 0, 0)
png('bar.png', 256, 128, bar)
png('marker.png', 32, 32, marker)
