// Converters on the ARGB 8888 hub between uncompressed formats: every uncompressed source
// unpacks to ARGB 8888, ARGB 8888 packs into and blends over the uncompressed
// destinations, and a few converters only reorder channels. With the two-pass route these
// make every pair of uncompressed formats convertible.
#include <cmath>

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgConv;

// Only the fraction survives for values of 1 and above, because the product wraps at 256 and isn't
// clamped: 1.0 reads as 255, while 1.5 gives 382.5, floored to 382, and 382 & 0xFF = 126.
uint32_t IImgConv::R32f::Load(const uint8_t* p, const uint32_t*) {
    // Rounded to single precision before the floor. A negative or not-a-number value reads
    // as 0 (it comes from image data, so it must not stop the program); from 2^31 on a
    // float has no bits below 256, so the low eight bits of a larger product are 0.
    float product = 255.0f * ByteLoadLeF32(p);
    uint32_t v = 0;
    // Both comparisons are false for a not-a-number product, so v keeps its 0. The range has to be
    // tested before the cast, since converting a float that doesn't fit the integer type is
    // undefined in C++.
    if (product >= 0.0f && product < 2147483648.0f) v = (uint32_t)std::floor(product) & 0xFF;
    return Grey(255, v);
}

// Copies dims.x x bytes from each row and leaves the destination's padding between rows as it was.
// The two pitches may differ.
void IImgConv::CopyRows(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch,
                        Coord2u dims, uint32_t bytes) {
    // Widened before the multiply: 32768 x 32768 pixels of 4 bytes come to 2^32 bytes, which a
    // 32-bit product would turn into 0.
    size_t rowBytes = (size_t)dims.x * bytes;
    if (!rowBytes || !dims.y) return;
    // One copy is allowed only when neither side has padding. Equal pitches aren't enough: with
    // padding, a single copy would also overwrite the destination's bytes between rows.
    if (destPitch == rowBytes && sourcePitch == rowBytes) {
        MemCopy(destBits, sourceBits, rowBytes * dims.y);
        return;
    }
    for (uint32_t y = 0; y < dims.y; ++y)
        MemCopy(destBits + (size_t)y * destPitch, sourceBits + (size_t)y * sourcePitch, rowBytes);
}

namespace {

// Gives ConvertRows the signature that the converter table needs. The destination palette is
// dropped here, as a plain conversion doesn't read the old destination pixel.
template <typename D, typename S>
void ConvertBlt(uint8_t* destBits, const uint32_t*, const uint8_t* lookup, uint32_t destPitch,
                const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    ConvertRows<D, S>(destBits, lookup, destPitch, sourceBits, sourcePalette, sourcePitch, dims);
}

// A palette source is read through a local copy of its entries.
template <typename D>
void ConvertFromP8Blt(uint8_t* destBits, const uint32_t*, const uint8_t* lookup, uint32_t destPitch,
                      const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    // All 256 entries are read whatever the image uses, so the caller's palette must have that
    // many. Writes through destBits can't change the copy, even if the destination overlaps the
    // caller's palette.
    uint32_t palette[256];
    MemCopy(palette, sourcePalette, sizeof palette);
    ConvertRows<D, P8>(destBits, lookup, destPitch, sourceBits, palette, sourcePitch, dims);
}

// Unlike ConvertBlt this passes the destination palette on, because a blend has to read the
// destination pixel before it replaces it. The source is fixed to ARGB 8888, so its palette is
// null.
template <typename D>
void BlendBlt(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
              const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    BlendRows<D, Argb8888>(destBits, destPalette, lookup, destPitch, sourceBits, nullptr, sourcePitch, dims);
}

// Moves 32-bit pixels without looking at them. In the table this means that XRGB 8888 receives the
// source's alpha byte unchanged, not a forced 255, and that R32F values keep their exact bits.
void Copy32Blt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
               const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    CopyRows(destBits, destPitch, sourceBits, sourcePitch, dims, 4);
}

// ARGB 8888 and ABGR 8888 both ways: bytes 0 and 2 exchange.
void SwapRbBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
               const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    // The exchange is its own inverse, so this one instantiation serves both directions:
    // 0xFF112233 becomes 0xFF332211, and a second pass restores it.
    ConvertRows<Abgr8888, Argb8888>(destBits, nullptr, destPitch, sourceBits, nullptr, sourcePitch, dims);
}

void UvFromVuBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                 const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x) {
            // Both bytes are read before either is written, so the swap also works when source and
            // destination are the same rows.
            uint8_t u = source[2 * x], v = source[2 * x + 1];
            dest[2 * x] = v;
            dest[2 * x + 1] = u;
        }
    }
}

// Each row gives destination format, source format, blit flags and converter, destination first.
// Template arguments follow the same order, and the compiler can't tell when they disagree with
// the format columns, so change them together. P8 sources go through ConvertFromP8Blt for the
// local palette.
const ImgBltConverter s_converters[] = {
    // Unpacking to ARGB 8888.
    {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0, Copy32Blt},
    {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0, UnpackArgb4444Sse},
    {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB1555, 0, ConvertBlt<Argb8888, Argb1555>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_RGB888, 0, ConvertBlt<Argb8888, Rgb888>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0, UnpackRgb565Sse},
    {GR_FORMAT_ARGB8888, GR_FORMAT_RGB555, 0, ConvertBlt<Argb8888, Rgb555>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, ConvertBlt<Argb8888, R32f>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_AL88, 0, ConvertBlt<Argb8888, Al88>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_AL44, 0, ConvertBlt<Argb8888, Al44>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0, ConvertBlt<Argb8888, Al8>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0, ConvertBlt<Argb8888, L8>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_A8, 0, ConvertBlt<Argb8888, A8>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0, ConvertFromP8Blt<Argb8888>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_VU88, 0, ConvertBlt<Argb8888, Vu88>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888, 0, SwapRbBlt},
    // Packing from ARGB 8888.
    {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0, Copy32Blt},
    {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0, Copy32Blt},
    {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0, PackArgb4444Sse},
    {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0, ConvertBlt<Argb1555, Argb8888>},
    {GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, 0, ConvertBlt<Rgb888, Argb8888>},
    {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0, PackRgb565Sse},
    {GR_FORMAT_RGB555, GR_FORMAT_ARGB8888, 0, ConvertBlt<Rgb555, Argb8888>},
    {GR_FORMAT_R32F, GR_FORMAT_R32F, 0, Copy32Blt},
    {GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0, ConvertBlt<Al88, Argb8888>},
    {GR_FORMAT_AL44, GR_FORMAT_ARGB8888, 0, ConvertBlt<Al44, Argb8888>},
    // Blending ARGB 8888 over each destination.
    {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendArgbSse},
    {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Argb4444>},
    {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Argb1555>},
    {GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Rgb888>},
    {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Rgb565>},
    {GR_FORMAT_RGB555, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Rgb555>},
    {GR_FORMAT_AL88, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Al88>},
    {GR_FORMAT_AL44, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Al44>},
    {GR_FORMAT_AL8, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<Al8>},
    {GR_FORMAT_L8, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<L8>},
    {GR_FORMAT_A8, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<A8>},
    {GR_FORMAT_P8, GR_FORMAT_ARGB8888, GR_BLT_BLEND, BlendBlt<P8>},
    // Channel reordering.
    {GR_FORMAT_ABGR8888, GR_FORMAT_ARGB8888, 0, SwapRbBlt},
    {GR_FORMAT_ABGR8888, GR_FORMAT_ARGB4444, 0, ConvertBlt<Abgr8888, Argb4444>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_P8, 0, ConvertFromP8Blt<Abgr8888>},
    {GR_FORMAT_BGR888, GR_FORMAT_ARGB8888, 0, ConvertBlt<Bgr888, Argb8888>},
    {GR_FORMAT_BGR888, GR_FORMAT_RGB888, 0, ConvertBlt<Bgr888, Rgb888>},
    {GR_FORMAT_UV88, GR_FORMAT_VU88, 0, UvFromVuBlt},
};

}  // namespace

// The table has static storage, so its rows stay valid after this call whatever the registrar
// keeps of them.
void ImgConvUncompressedRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }
