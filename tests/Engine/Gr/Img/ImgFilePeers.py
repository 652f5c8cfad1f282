#!/usr/bin/python3
"""Outside makers and readers of image files for the image file tests: Pillow and
ImageMagick (Debian's python3-pil and imagemagick).

  ImgFilePeers.py make <dir>
      Writes image files made by each tool into <dir>, each with the tool's own decoding
      of it as <file>.rgba (8-bit RGBA rows, top row first), and manifest.txt with one line
      per file: <file> <width> <height> <largest channel difference allowed>.
  ImgFilePeers.py decode <file>...
      Decodes the first image of each file with each tool into <file>.pil.rgba and
      <file>.im.rgba; a tool that cannot read a file writes nothing for it.
"""
import os
import subprocess
import sys

from PIL import Image

# ImageMagick 6 by its Debian name, so that no other "convert" on the path stands in.
MAGICK = "convert-im6.q16"
W, H = 38, 23  # rows that need padding, partial blocks; PCX lines must be even


def pattern(alpha):
    """A fixed RGBA pattern: ramps that cross, and an alpha ramp when asked."""
    img = Image.new("RGBA", (W, H))
    px = img.load()
    for y in range(H):
        for x in range(W):
            a = (x * 13 + y * 29) & 255 if alpha else 255
            px[x, y] = ((x * 7 + y * 3) & 255, (x * x + y * 11) & 255, (x * y * 5) & 255, a)
    return img


def decode_pil(path, out):
    with Image.open(path) as img:  # the first page of a multi-page file
        rgba = img.convert("RGBA")
        with open(out, "wb") as f:
            f.write(rgba.tobytes())
        return rgba.size


def decode_im(path, out):
    size = subprocess.run([MAGICK, path + "[0]", "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    subprocess.run([MAGICK, path + "[0]", "-depth", "8", "rgba:" + out], check=True)
    return int(size[0]), int(size[1])


def make(folder):
    manifest = []

    def pil(name, img, tolerance=0, **params):
        path = os.path.join(folder, name)
        img.save(path, **params)
        w, h = decode_pil(path, path + ".rgba")
        manifest.append(f"{name} {w} {h} {tolerance}")

    rgba = pattern(True)
    rgb = pattern(False).convert("RGB")
    grey = rgb.convert("L")
    pal = rgb.quantize(200)
    src = os.path.join(folder, "source.png")
    rgba.save(src)
    src_rgb = os.path.join(folder, "source-rgb.png")
    rgb.save(src_rgb)

    pil("pil-rgb.bmp", rgb)
    pil("pil-p.bmp", pal)
    pil("pil-rgb.tga", rgb)
    pil("pil-rgba-rle.tga", rgba, rle=True)
    pil("pil-l.tga", grey)
    pil("pil-p.tga", pal)
    pil("pil-rgb.pcx", rgb)
    pil("pil-p.pcx", pal)
    pil("pil-l.pcx", grey)
    pil("pil-rgba.dds", rgba)

    def magick(name, source, *args, tolerance=0, decode=decode_im):
        path = os.path.join(folder, name)
        subprocess.run([MAGICK, source, *args, path], check=True)
        w, h = decode(path, path + ".rgba")
        manifest.append(f"{name} {w} {h} {tolerance}")

    magick("im-rgb.bmp", src_rgb, "-type", "truecolor")
    magick("im-rle.bmp", src_rgb, "-type", "palette", "-compress", "rle")
    magick("im-argb.bmp", src)
    magick("im-565.bmp", src_rgb, "-define", "bmp:subtype=RGB565")
    # No TGA from this ImageMagick: it stores and reads TGA rows in the opposite order to
    # the origin its files declare (Pillow follows the format).
    magick("im-rgb.psd", src_rgb)
    # ImageMagick reads the stored pixels of a PSD with alpha as if matted with white; the
    # stored ones are what Pillow reads, and what the merged image holds.
    magick("im-rgba.psd", src, decode=decode_pil)
    magick("im-raw.psd", src, "-compress", "none", decode=decode_pil)
    magick("im-grey.psd", src_rgb, "-type", "grayscale")
    magick("im-rgb.pcx", src_rgb)
    magick("im-p.pcx", src_rgb, "-type", "palette")
    magick("im-rgba.dds", src, "-define", "dds:compression=none", "-define", "dds:mipmaps=0")
    # Block formats decode with the tool's own rounding: a few steps apart from ours.
    magick("im-dxt1.dds", src_rgb, "-define", "dds:compression=dxt1", tolerance=8)
    magick("im-dxt5.dds", src, "-define", "dds:compression=dxt5", tolerance=8)
    # Pages of halving sides: the mip levels of one image.
    pages = []
    for k, (w, h) in enumerate([(32, 16), (16, 8), (8, 4), (4, 2), (2, 1), (1, 1)]):
        page = os.path.join(folder, f"page{k}.png")
        rgb.resize((w, h)).save(page)
        pages.append(page)
    path = os.path.join(folder, "im-pages.dcx")
    subprocess.run([MAGICK, *pages, path], check=True)
    w, h = decode_im(path, path + ".rgba")
    manifest.append(f"im-pages.dcx {w} {h} 0")

    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "decode":
        for path in sys.argv[2:]:
            for tool, decode in (("pil", decode_pil), ("im", decode_im)):
                try:
                    decode(path, f"{path}.{tool}.rgba")
                except Exception:  # the tool does not read it: the test says which
                    pass
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
