# Writes ring.png and ring_dashed.png (64 x 64 RGBA: a white ring on clear ground, whole or
# in 16 dashes; the selection tints them) with the standard library only:
#   python3 make_rings.py
import math, struct, zlib
w = h = 64
def write(name, dashed):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            dx, dy = x + 0.5 - w / 2, y + 0.5 - h / 2
            a = max(0.0, 1.0 - abs(math.hypot(dx, dy) / (w / 2) - 0.8) / 0.12)
            if dashed and int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 16) % 2:
                a = 0.0
            row += bytes([255, 255, 255, int(255 * a)])
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
    open(name, 'wb').write(png)
write('ring.png', False)
write('ring_dashed.png', True)
