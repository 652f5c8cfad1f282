// Helpers of the texture tests: image files in memory, textures of one colour, and reading
// a texture back as the back ends do (through the query slots, by id).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "GrTestDevice.h"

namespace GrTexTest {

using GrTest::BeInteractive;

// An ARGB 8888 image of one colour with the full chain; the caller frees it (GrImageFree).
inline uint8_t** SolidImage(Coord2u dims, uint32_t color) {
    uint8_t** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 0, nullptr);
    for (uint32_t l = 0; l < ImgCalcLevelCount(dims); ++l)
        for (uint32_t i = 0; i < ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, dims, l); i += 4)
            ByteStoreLe32(bits[l] + i, color);
    return bits;
}

// A texture of one colour (ARGB 8888, full chain).
inline HGrTexture SolidTexture(Coord2u dims, uint32_t color, uint32_t flags) {
    uint8_t** bits = SolidImage(dims, color);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, ImgCalcLevelCount(dims), flags);
    GrImageFree(bits);
    return texture;
}

// A DDS file of one ARGB 8888 colour, `levels` levels.
inline std::vector<uint8_t> DdsFile(Coord2u dims, uint32_t color, uint32_t levels = 1) {
    uint8_t** bits = SolidImage(dims, color);
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageWriteMemory(&out, u"t.dds", bits, nullptr, GR_FORMAT_ARGB8888, dims, levels));
    GrImageFree(bits);
    return {out.Ptr(), out.Ptr() + out.Count()};
}

// An image file (the writer is chosen by the extension of `name`) of any format but P 8,
// `levels` levels (0: the full chain), every byte of level l equal to 0x40 + l; empty when
// the writer refuses the format.
inline std::vector<uint8_t> FormatFile(const char16_t* name, uint32_t format, Coord2u dims, uint32_t levels) {
    uint8_t** bits = GrImageAlloc(format, dims, 0, nullptr);
    for (uint32_t l = 0; l < ImgCalcLevelCount(dims); ++l)
        memset(bits[l], 0x40 + (int)l, ImgCalcFormatLevelSize(format, dims, l));
    Array<uint8_t> out;
    bool written = GrImageWriteMemory(&out, name, bits, nullptr, format, dims, levels);
    GrImageFree(bits);
    if (!written) return {};
    return {out.Ptr(), out.Ptr() + out.Count()};
}

// A DDS cube map of one ARGB 8888 colour and one level.
inline std::vector<uint8_t> DdsCubeFile(uint32_t side, uint32_t color) {
    std::vector<uint8_t> flat = DdsFile({side, side}, color);
    std::vector<uint8_t> file(flat.begin(), flat.begin() + 128);
    ByteStoreLe32(file.data() + 112, 0xFE00);  // the cube-map caps with all six faces
    for (int face = 0; face < 6; ++face) file.insert(file.end(), flat.begin() + 128, flat.end());
    return file;
}

inline CIGrTexture* Object(HGrTexture texture) { return IGrTextureFromHandle(texture); }
inline CIGrTextureData* Data(HGrTexture texture) { return Object(texture)->m_data; }
inline CIGrTexture2dData* Data2d(HGrTexture texture) { return static_cast<CIGrTexture2dData*>(Data(texture)); }
inline uint32_t IdOf(HGrTexture texture) { return IGrTextureGetId(Object(texture)); }

struct Info {
    Coord2u dims;
    uint32_t levels, flags, format;
};
// What a back end learns before an upload.
inline Info InfoOf(uint32_t id) {
    Info info{};
    DdiTextureGetInfo(id, &info.dims, &info.levels, &info.flags);
    uint32_t bits;
    DdiTextureGetFormat(id, 0, &info.format, &bits);
    return info;
}

// Level `level` of a 2-D texture as ARGB 8888, as a back end would upload it.
inline std::vector<uint32_t> ReadLevel(HGrTexture texture, uint32_t level = 0) {
    Info info = InfoOf(IdOf(texture));
    uint32_t w = info.dims.x >> level ? info.dims.x >> level : 1, h = info.dims.y >> level ? info.dims.y >> level : 1;
    std::vector<uint32_t> pixels(w * h);
    DdiTextureBlt(IdOf(texture), pixels.data(), GR_FORMAT_ARGB8888, w * 4, level);
    return pixels;
}

inline void Close(HGrTexture texture) { HandleClose(HandleOf(texture)); }
inline void Close(HGrTextureCube texture) { HandleClose(HandleOf(texture)); }

}  // namespace GrTexTest
