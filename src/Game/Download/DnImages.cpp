#include "Game/Download/DnImages.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

// The pictures are authored here as colour ramps and written as 32-bit BMP files (with an
// alpha channel), a format the image decoder reads, so that the image controls decode
// them like any picture they are given.

namespace {

struct ImageDef {
    uint32_t width, height;
};
constexpr ImageDef IMAGE_DEFS[DN_IMAGES] = {{640, 400}, {256, 96}, {256, 16}};

void Put16(Array<uint8_t>& out, uint32_t v) { ByteStoreLe16(out.AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>& out, uint32_t v) { ByteStoreLe32(out.AddRaw(4), v); }

// {blue, green, red, alpha} of a pixel (rows from the top).
void Pixel(uint32_t image, uint32_t x, uint32_t y, uint8_t out[4]) {
    const ImageDef& d = IMAGE_DEFS[image];
    switch (image) {
        case DN_IMAGE_BACKGROUND:  // a dusk sky
            out[0] = (uint8_t)(90 + 100 * y / d.height);
            out[1] = (uint8_t)(40 + 60 * y / d.height);
            out[2] = (uint8_t)(20 + 40 * x / d.width);
            out[3] = 255;
            break;
        case DN_IMAGE_LOGO: {  // a light band, opaque in its middle, fading to the edges
            uint32_t edge = y < d.height / 2 ? y : d.height - 1 - y;
            out[0] = 230;
            out[1] = 220;
            out[2] = 200;
            out[3] = (uint8_t)(edge * 2 * 255 / d.height);
            break;
        }
        default:  // the bar: green, brighter at the top
            out[0] = (uint8_t)(40 + 4 * (d.height - y));
            out[1] = (uint8_t)(140 + 6 * (d.height - y));
            out[2] = (uint8_t)(40 + (x & 0x1F));
            out[3] = 255;
            break;
    }
}

void Build(uint32_t image, Array<uint8_t>& out) {
    const ImageDef& d = IMAGE_DEFS[image];
    uint32_t pixelBytes = d.width * d.height * 4;
    const uint32_t headerBytes = 14 + 108;  // file header, version 4 info header with masks
    out.Append("BM", 2);
    Put32(out, headerBytes + pixelBytes);
    Put32(out, 0);
    Put32(out, headerBytes);
    Put32(out, 108);
    Put32(out, d.width);
    Put32(out, (uint32_t) - (int32_t)d.height);  // top-down rows
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 3);  // bit fields
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0x00FF0000);                      // red
    Put32(out, 0x0000FF00);                      // green
    Put32(out, 0x000000FF);                      // blue
    Put32(out, 0xFF000000);                      // alpha
    Put32(out, 0x73524742);                      // sRGB
    for (int i = 0; i < 12; ++i) Put32(out, 0);  // end points and gamma
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x) {
            uint8_t px[4];
            Pixel(image, x, y, px);
            out.Append(px, 4);
        }
}

}  // namespace

const uint8_t* DnImageGet(uint32_t image, uint32_t* bytes) {
    ASSERT(image < DN_IMAGES);
    static Array<uint8_t>* s_images = new Array<uint8_t>[DN_IMAGES];
    if (!s_images[image].Count()) Build(image, s_images[image]);
    *bytes = s_images[image].Count();
    return s_images[image].Ptr();
}
