// Alpha services: the unpackers that stretch one half of an 8-bit alpha range over the
// whole range in place (key 1 the lower half, key 0 the upper), and the sampler that reads
// the alpha of one texel of a DXT5 level without decoding its block.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

uint32_t UnpackLowerHalf(uint32_t a) { return a < 128 ? 2 * a : 255; }
uint32_t UnpackUpperHalf(uint32_t a) { return a >= 128 ? 2 * a - 256 : 0; }

template <uint32_t (*MAP)(uint32_t)>
void UnpackArgb(uint8_t* bits, const Coord2u* dims) {
    size_t n = (size_t)dims->x * dims->y;
    for (size_t i = 0; i < n; ++i) bits[4 * i + 3] = (uint8_t)MAP(bits[4 * i + 3]);
}

template <uint32_t (*MAP)(uint32_t)>
void UnpackDxt5(uint8_t* bits, const Coord2u* dims) {
    size_t n = (size_t)((dims->x + 3) / 4) * ((dims->y + 3) / 4);
    for (size_t i = 0; i < n; ++i, bits += 16) {
        uint32_t block[2] = {ByteLoadLe32(bits), ByteLoadLe32(bits + 4)};
        if (!block[0]) continue;  // both ends and the first indices 0
        uint32_t pixels[16] = {};
        ImgDxtDecodeAlphaBlock(pixels, block);
        for (int k = 0; k < 16; ++k) pixels[k] = MAP(pixels[k] >> 24) << 24;
        ImgDxtEncodeAlphaBlock(block, pixels);
        ByteStoreLe32(bits, block[0]);
        ByteStoreLe32(bits + 4, block[1]);
    }
}

const ImgUnpackEntry s_unpackers[] = {
    {GR_FORMAT_ARGB8888, 1, UnpackArgb<UnpackLowerHalf>},
    {GR_FORMAT_ARGB8888, 0, UnpackArgb<UnpackUpperHalf>},
    {GR_FORMAT_DXT5, 1, UnpackDxt5<UnpackLowerHalf>},
    {GR_FORMAT_DXT5, 0, UnpackDxt5<UnpackUpperHalf>},
};

}  // namespace

void ImgAlphaUnpackRegister(ImgRegistrar* registrar) { registrar->Add(s_unpackers); }

uint32_t ImgSampleAlpha(const uint8_t* bits, uint32_t format, Coord2u dims, float u, float v) {
    ASSERT(bits);
    ASSERT(format == GR_FORMAT_DXT5);
    ASSERT(dims.x && dims.y);
    ASSERT(u >= 0 && u <= 1 && v >= 0 && v <= 1);
    uint32_t x = MathFloorToUnsigned((float)(dims.x - 1) * u);
    uint32_t y = MathFloorToUnsigned((float)(dims.y - 1) * v);
    // Rows of blocks are ceil(width / 4) blocks long, also when the width is no multiple
    // of 4.
    const uint8_t* block = bits + ((size_t)(y / 4) * ((dims.x + 3) / 4) + x / 4) * 16;
    uint32_t k = 4 * (y % 4) + (x % 4);
    uint32_t half = k < 8 ? block[2] | block[3] << 8 | block[4] << 16 : block[5] | block[6] << 8 | block[7] << 16;
    uint32_t m = (half >> (3 * (k & 7))) & 7;
    uint32_t a0 = block[0], a1 = block[1];
    if (m == 0) return a0;
    if (m == 1) return a1;
    if (a0 > a1) return ((8 - m) * a0 + (m - 1) * a1 + 3) / 7;
    if (m == 6) return 0;
    if (m == 7) return 255;
    return ((6 - m) * a0 + (m - 1) * a1 + 3) / 5;
}
