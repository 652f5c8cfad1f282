# Writes wood.png (64 x 64 RGBA, brown rings) with the standard library only:
#   python3 make_wood.py
import math, struct, zlib
w = h = 64
rows = []
for y in range(h):
    row = bytearray([0])
    for x in range(w):
        t = 0.5 + 0.5 * math.sin(math.hypot(x - 10, y - 70) * 0.9)
        row += bytes([int(120 + 60 * t), int(70 + 40 * t), int(30 + 20 * t), 255])
    rows.append(bytes(row))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
open('wood.png', 'wb').write(png)
