// DXT blocks from outside (texture and DDS files) through the decoder, every converter
// from a DXT format (decoders, transcoders, blends), the block mip filters and the block
// processing (flips, colour adjustment, alpha unpacking and sampling): any bytes are valid
// blocks, so every path must finish without a failed check and touch only its own blocks.
// The first byte picks the format of the blocks; the rest are the blocks, read as one row
// of up to 16.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgColorAdjust.h"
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

    // Every converter from this format into uncompressed pixels, with a palette for P 8.
    uint32_t palette[256] = {};
    for (uint32_t dest = 0; dest < GR_FORMATS; ++dest) {
        if (ImgFmtClassify(dest) & IMG_FMT_COMPRESSED) continue;
        for (uint32_t mode = 0; mode < 8; ++mode) {
            const ImgBltConverter* c = ImgBltFindConverter(dest, f.format, mode);
            if (!c) continue;
            uint32_t pitch = dims.x * ImgFmtGetBitCount(dest) / 8;
            std::vector<uint8_t> out(pitch * dims.y);
            c->Blt(out.data(), palette, nullptr, pitch, source.data(), nullptr, (uint32_t)source.size(), dims);
        }
    }

    // In place: flips (a row of blocks, and its first block alone as a 3 x 2 level), the
    // colour adjuster with a strong matrix, and for DXT5 the unpackers and the sampler.
    if (f.format != GR_FORMAT_DXTN) {
        std::vector<uint8_t> level = source;
        uint8_t* levels[1] = {level.data()};
        ImgFlipApply(levels, f.format, dims.x, dims.y, 1, 1, 1);
        ImgFlipApply(levels, f.format, 3, 2, 1, 1, 0);
    }
    if (f.format != GR_FORMAT_DXTA && f.format != GR_FORMAT_DXTN) {
        std::vector<uint8_t> level = source;
        uint8_t* levels[1] = {level.data()};
        ImgAdjMatrix matrix;
        ImgAdjMatrixIdentity(&matrix);
        ImgAdjMatrixHueSaturationValue(2.0f, 3.0f, 0.5f, &matrix);
        ImgAdjApply(levels, f.format, dims, 1, &matrix);
    }
    if (f.format == GR_FORMAT_DXT5) {
        std::vector<uint8_t> level = source;
        uint8_t* levels[1] = {level.data()};
        ImgUnpackApply(levels, f.format, dims, 1, data[0] & 1);
        for (uint32_t i = 0; i < 16; ++i) ImgSampleAlpha(level.data(), f.format, dims, i / 15.0f, (15 - i) / 15.0f);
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
