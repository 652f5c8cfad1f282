// Converters of the uncompressed side that skip or complete the ARGB 8888 hub: packers
// into the one- and two-channel formats, four direct conversions, plain copies of 8-, 16-
// and 24-bit formats onto themselves, and the blends of a format onto itself. A blend onto
// a format without alpha is a copy.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgConv;

namespace {

template <typename D, typename S>
void ConvertBlt(uint8_t* destBits, const uint32_t*, const uint8_t* lookup, uint32_t destPitch,
                const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    ConvertRows<D, S>(destBits, lookup, destPitch, sourceBits, nullptr, sourcePitch, dims);
}

void Rgb888FromP8Blt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    uint32_t palette[256];
    MemCopy(palette, sourcePalette, sizeof palette);
    ConvertRows<Rgb888, P8>(destBits, nullptr, destPitch, sourceBits, palette, sourcePitch, dims);
}

template <uint32_t BYTES>
void CopyBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
             const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyRows(destBits, destPitch, sourceBits, sourcePitch, dims, BYTES);
}

template <typename F>
void BlendSameBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                  const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    BlendRows<F, F>(destBits, nullptr, nullptr, destPitch, sourceBits, nullptr, sourcePitch, dims);
}

// Paletted over paletted: a source entry of alpha 128 or more replaces the destination's
// colour, and either colour is indexed again through the destination's lookup, so a kept
// destination pixel may change its index too.
void BlendP8Blt(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x) {
            uint32_t s = sourcePalette[source[x]];
            dest[x] = PaletteIndex(A(s) >= 128 ? s : destPalette[dest[x]], lookup);
        }
    }
}

const ImgBltConverter s_converters[] = {
    // Packers and direct conversions. L 8 and AL 8 share one: the byte is the luminance.
    {GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0, ConvertBlt<L8, Argb8888>},
    {GR_FORMAT_AL8, GR_FORMAT_ARGB8888, 0, ConvertBlt<L8, Argb8888>},
    {GR_FORMAT_A8, GR_FORMAT_ARGB8888, 0, ConvertBlt<A8, Argb8888>},
    {GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0, ConvertBlt<P8, Argb8888>},
    {GR_FORMAT_VU88, GR_FORMAT_ARGB8888, 0, ConvertBlt<Vu88, Argb8888>},
    {GR_FORMAT_RGB888, GR_FORMAT_P8, 0, Rgb888FromP8Blt},
    {GR_FORMAT_ARGB4444, GR_FORMAT_A8, 0, ConvertBlt<Argb4444, A8>},
    {GR_FORMAT_RGB565, GR_FORMAT_L8, 0, ConvertBlt<Rgb565, L8>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0, ConvertBlt<Argb8888, Xrgb8888Opaque>},
    // Copies.
    {GR_FORMAT_RGB888, GR_FORMAT_RGB888, 0, CopyBlt<3>},
    {GR_FORMAT_RGB888, GR_FORMAT_RGB888, GR_BLT_BLEND, CopyBlt<3>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, 0, CopyBlt<2>},
    {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0, CopyBlt<2>},
    {GR_FORMAT_RGB565, GR_FORMAT_RGB565, 0, CopyBlt<2>},
    {GR_FORMAT_RGB555, GR_FORMAT_RGB555, 0, CopyBlt<2>},
    {GR_FORMAT_AL88, GR_FORMAT_AL88, 0, CopyBlt<2>},
    {GR_FORMAT_VU88, GR_FORMAT_VU88, 0, CopyBlt<2>},
    {GR_FORMAT_RGB565, GR_FORMAT_RGB565, GR_BLT_BLEND, CopyBlt<2>},
    {GR_FORMAT_RGB555, GR_FORMAT_RGB555, GR_BLT_BLEND, CopyBlt<2>},
    {GR_FORMAT_VU88, GR_FORMAT_VU88, GR_BLT_BLEND, CopyBlt<2>},
    {GR_FORMAT_AL44, GR_FORMAT_AL44, 0, CopyBlt<1>},
    {GR_FORMAT_AL8, GR_FORMAT_AL8, 0, CopyBlt<1>},
    {GR_FORMAT_L8, GR_FORMAT_L8, 0, CopyBlt<1>},
    {GR_FORMAT_A8, GR_FORMAT_A8, 0, CopyBlt<1>},
    {GR_FORMAT_P8, GR_FORMAT_P8, 0, CopyBlt<1>},
    {GR_FORMAT_L8, GR_FORMAT_L8, GR_BLT_BLEND, CopyBlt<1>},
    // Blends of a format onto itself.
    {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendArgbSse},
    {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, GR_BLT_BLEND, BlendArgbSse},
    {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, GR_BLT_BLEND, BlendSameBlt<Argb4444>},
    {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, GR_BLT_BLEND, BlendSameBlt<Argb1555>},
    {GR_FORMAT_AL88, GR_FORMAT_AL88, GR_BLT_BLEND, BlendSameBlt<Al88>},
    {GR_FORMAT_AL44, GR_FORMAT_AL44, GR_BLT_BLEND, BlendSameBlt<Al44>},
    {GR_FORMAT_AL8, GR_FORMAT_AL8, GR_BLT_BLEND, BlendSameBlt<Al8>},
    {GR_FORMAT_A8, GR_FORMAT_A8, GR_BLT_BLEND, BlendSameBlt<A8>},
    {GR_FORMAT_P8, GR_FORMAT_P8, GR_BLT_BLEND, BlendP8Blt},
};

}  // namespace

void ImgConvPackedRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }
