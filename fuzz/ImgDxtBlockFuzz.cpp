// DXT blocks from outside (texture and DDS files) through the decoder, the block
// transcoders and the block mip filters: any bytes are valid blocks, so every path must
// finish without a failed check and touch only its own blocks. The first byte picks the
// format of the blocks; the rest are the blocks, read as one row of up to 16.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgProcess.h"

namespace {

struct FuzzFormat {
    uint32_t format, blockBytes, alphaEnc;
};
constexpr FuzzFormat FUZZ_FORMATS[] = {
    {GR_FORMAT_DXT1, 8, IMG_DXT_ALPHA_1BIT},     {GR_FORMAT_DXT2, 16, IMG_DXT_ALPHA_EXPLICIT},
    {GR_FORMAT_DXT3, 16, IMG_DXT_ALPHA_EXPLICIT}, {GR_FORMAT_DXT4, 16, IMG_DXT_ALPHA_INTERP},
    {GR_FORMAT_DXT5, 16, IMG_DXT_ALPHA_INTERP},  {GR_FORMAT_DXTA, 8, IMG_DXT_ALPHA_INTERP},
    {GR_FORMAT_DXTL, 16, IMG_DXT_ALPHA_INTERP},  {GR_FORMAT_DXTN, 16, IMG_DXT_ALPHA_INTERP},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const FuzzFormat& f = FUZZ_FORMATS[data[0] % (sizeof FUZZ_FORMATS / sizeof FUZZ_FORMATS[0])];
    uint32_t blocks = (uint32_t)((size - 1) / f.blockBytes);
    if (blocks > 16) blocks = 16;
    if (!blocks) return 0;
    std::vector<uint8_t> source(data + 1, data + 1 + blocks * f.blockBytes);  // exact size

    for (uint32_t b = 0; b < blocks; ++b) {
        uint32_t words[4], pixels[16];
        memcpy(words, &source[b * f.blockBytes], f.blockBytes);
        for (uint32_t kind = 0; kind < 4; ++kind) ImgDxtDecodeBlock(pixels, words, f.alphaEnc, kind);
    }

    // Every converter from this format, onto a destination row of the same blocks.
    Coord2u dims = {blocks * 4, 4};
    for (uint32_t dest = GR_FORMAT_DXT1; dest <= GR_FORMAT_DXTN; ++dest) {
        for (uint32_t mode = 0; mode < 8; ++mode) {
            const ImgBltConverter* c = ImgBltFindConverter(dest, f.format, mode);
            if (!c) continue;
            uint32_t destBytes = dest == GR_FORMAT_DXT1 || dest == GR_FORMAT_DXTA ? 8 : 16;
            std::vector<uint8_t> out(blocks * destBytes);
            memcpy(out.data(), source.data(), out.size() < source.size() ? out.size() : source.size());
            c->Blt(out.data(), nullptr, nullptr, (uint32_t)out.size(), source.data(), nullptr, (uint32_t)source.size(),
                   dims);
        }
    }

    // The mip filter from a level of two block rows (or one) down one level.
    const ImgShrinkEntry* shrink = ImgShrinkFind(f.format);
    if (shrink && blocks >= 2) {
        uint32_t half = blocks / 2 * 4;  // texels of one row of blocks, two rows of them
        std::vector<uint8_t> out(f.blockBytes * blocks);
        shrink->ShrinkXY(out.data(), 0, {half / 2, 4}, source.data(), 0);
        shrink->ShrinkX(out.data(), 0, {blocks * 2, 4}, source.data(), 0);
        shrink->ShrinkY(out.data(), 0, {half, 2}, source.data(), 0);
    }
    return 0;
}
