#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"

// What the back ends may store a texture in when the device lacks its own format, what a
// format lets the texture code do with its levels, and the CPU-side alpha reader.

uint32_t IGrTextureFallbacks(uint32_t format, uint32_t out[16]) {
    ASSERT(format < GR_FORMATS);
    uint32_t n = 0;
    out[n++] = format;
    uint32_t cls = ImgFmtClassify(format);
    bool alpha = (cls & IMG_FMT_ALPHA) != 0;
    bool gradedAlpha = (cls & IMG_FMT_GRADED_ALPHA) != 0;
    auto offer = [&](uint32_t candidate) {
        if (candidate != format) out[n++] = candidate;
    };
    // Signed formats convert only into each other.
    if (format == GR_FORMAT_VU88) out[n++] = GR_FORMAT_UV88;
    if (cls & IMG_FMT_SIGNED) return n;
    // Packed luminance only: R 32F and INTZ hold one value but are no grey images.
    if (cls & IMG_FMT_PACKED_LUMINANCE) out[n++] = GR_FORMAT_AL88;
    // The nearest relative first.
    if (format == GR_FORMAT_RGB888) out[n++] = GR_FORMAT_ARGB8888;
    if (format == GR_FORMAT_RGB555) out[n++] = GR_FORMAT_ARGB1555;
    if (format == GR_FORMAT_DXTA) out[n++] = GR_FORMAT_DXT5;
    if (format == GR_FORMAT_DXT1) out[n++] = GR_FORMAT_DXT3;
    if (!alpha) {
        offer(GR_FORMAT_RGB565);
        offer(GR_FORMAT_RGB555);
    }
    if (!gradedAlpha && format != GR_FORMAT_RGB555) offer(GR_FORMAT_ARGB1555);
    offer(GR_FORMAT_ARGB4444);
    if (!alpha) {
        if (format != GR_FORMAT_RGB888) {
            offer(GR_FORMAT_RGB888);
            offer(GR_FORMAT_XRGB8888);
            offer(GR_FORMAT_ARGB8888);
        }
        if (format != GR_FORMAT_DXTN) out[n++] = GR_FORMAT_BGR888;
    } else {
        offer(GR_FORMAT_ARGB8888);
    }
    out[n++] = GR_FORMAT_ABGR8888;
    return n;
}

uint32_t IGrTextureLevelsKept(uint32_t format, uint32_t provided, uint32_t count) {
    return provided && provided < count && !ImgShrinkFind(format) ? provided : count;
}

void IGrTextureCopyLevels(uint8_t* const* dest, const uint8_t* const* source, uint32_t format, Coord2u dims,
                          uint32_t levels) {
    for (uint32_t l = 0; l < levels; ++l) MemCopy(dest[l], source[l], ImgCalcFormatLevelSize(format, dims, l));
}

uint32_t IGrTextureSampleLevelAlpha(const uint8_t* bits, uint32_t format, Coord2u dims, float u, float v) {
    if (format == GR_FORMAT_DXT5) return ImgSampleAlpha(bits, format, dims, u, v);
    ASSERT(u >= 0 && u <= 1 && v >= 0 && v <= 1);
    uint32_t x = (uint32_t)((float)(dims.x - 1) * u), y = (uint32_t)((float)(dims.y - 1) * v);
    uint32_t bitCount = ImgFmtGetBitCount(format);
    uint32_t pixels[16];
    uint8_t* dest[1] = {(uint8_t*)pixels};
    const uint8_t* source[1];
    if (ImgFmtClassify(format) & IMG_FMT_COMPRESSED) {
        // Decode the one block that holds the texel.
        uint32_t blocksPerRow = (dims.x + 3) / 4, blockBytes = bitCount * 2;
        source[0] = bits + ((y / 4) * blocksPerRow + x / 4) * blockBytes;
        ImgBlt(dest, nullptr, GR_FORMAT_ARGB8888, nullptr, source, nullptr, format, nullptr, {4, 4}, 1, 0, nullptr);
        return pixels[(y % 4) * 4 + x % 4] >> 24;
    }
    source[0] = bits + ((size_t)y * dims.x + x) * (bitCount / 8);
    ImgBlt(dest, nullptr, GR_FORMAT_ARGB8888, nullptr, source, nullptr, format, nullptr, {1, 1}, 1, 0, nullptr);
    return pixels[0] >> 24;
}
