/*
 * Answers a back end's questions about a texture and copies its pixels into memory the back end
 * supplies, converting the format on the way. Ids are resolved to the shared data object, and the
 * pixel copies check its type before casting to the 2-D or cube kind. Where a level has no pixels,
 * the single-level copies write the placeholder block instead, while the rectangle copy writes
 * nothing.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/Img/ImgLevels.h"

// The texture slots of the device query table: what a back end reads of a texture, by id.

namespace {

// Halves per level and never falls below 1: 16x4 at level 3 gives 2x0, which becomes 2x1.
Coord2u LevelDims(Coord2u dims, uint32_t level) {
    uint32_t x = dims.x >> level, y = dims.y >> level;
    return {x ? x : 1, y ? y : 1};
}

// The placeholder is a single DXT1 block covering 4x4 texels, so a copy from it must not ask for
// more, or it would read past its 8 bytes.
Coord2u AtMostFour(Coord2u dims) { return {dims.x < 4 ? dims.x : 4, dims.y < 4 ? dims.y : 4}; }

}  // namespace

CIGrTextureData* IGrTextureDataFromId(uint32_t textureId) {
    return static_cast<CIGrTextureData*>(GrIdResolve(DDI_ID_TEXTURE, textureId));
}

void DdiTextureDiscardBits(uint32_t textureId) { IGrTextureDataFromId(textureId)->DiscardBits(); }

// Copies one level of a 2-D texture, tightly tied to the size GetLevel reports for it. The result
// is 1 whether real pixels or the placeholder were written.
uint32_t DdiTextureBlt(uint32_t textureId, void* destBits, uint32_t destFormat, uint32_t destPitch, uint32_t level) {
    CIGrTextureData* data = IGrTextureDataFromId(textureId);
    ASSERT_TEXT(data->GetType() == DDI_TEXTURE_2D, "data.GetType() == DDI_TEXTURE_2D");
    uint32_t format;
    Coord2u dims;
    const uint8_t* bits = static_cast<CIGrTexture2dData*>(data)->GetLevel(level, &format, &dims);
    // The size from GetLevel is still used, cut to the block: a 64x64 level gets just 4x4 texels
    // written, a 2x1 level gets 2x1.
    if (!bits) {
        bits = GR_TEXTURE_PLACEHOLDER;
        format = GR_FORMAT_DXT1;
        dims = AtMostFour(dims);
    }
    uint8_t* dest[1] = {(uint8_t*)destBits};
    const uint8_t* source[1] = {bits};
    uint32_t passes = 1;
    ImgBlt(dest, nullptr, destFormat, &destPitch, source, nullptr, format, nullptr, dims, 1, 0, &passes);
    // More than one pass means no single step converts between the two formats, which is reported
    // as a performance matter; the copy is done all the same.
    if (passes > 1) GrPerfReportMissingBlitter(__FILE__, __LINE__, "DdiTextureBlt()", destFormat, format, 0);
    return 1;
}

void DdiTexture2dBltRect(uint32_t textureId, uint8_t* const* destBits, uint32_t destFormat, Coord2u destPos,
                         Coord2u destDims, const uint32_t* destPitches, ImgRect sourceRect, uint32_t levels) {
    // An id that is no longer valid is passed over quietly here, whereas resolving it would be
    // fatal.
    if (!IdMgrIsValid(GrIdGetMgr(DDI_ID_TEXTURE), textureId)) return;
    CIGrTextureData* data = IGrTextureDataFromId(textureId);
    ASSERT_TEXT(data->GetType() == DDI_TEXTURE_2D, "data.GetType() == DDI_TEXTURE_2D");
    CIGrTexture2dData* texture = static_cast<CIGrTexture2dData*>(data);
    ASSERT_TEXT(!texture->IsRenderTarget(), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    // The CPU copy may have been discarded, so it is asked for again before the pixels are tested.
    texture->ReloadIfNeeded();
    if (!texture->m_bits) return;
    uint32_t passes = 1;
    ImgBltRect(destBits, nullptr, destFormat, destPos, destDims, destPitches, texture->m_bits, nullptr,
               texture->m_format, sourceRect, texture->m_dims, nullptr, levels, 0, &passes);
    if (passes > 1)
        GrPerfReportMissingBlitter(__FILE__, __LINE__, "DdiTexture2dBltRect()", destFormat, texture->m_format, 0);
}

// Copies one level of one face. The face must be below 6, and the level must exist once the cube
// has pixels.
void DdiTextureCubeBlt(uint32_t textureId, uint32_t face, void* destBits, uint32_t destFormat, uint32_t destPitch,
                       uint32_t level) {
    CIGrTextureData* data = IGrTextureDataFromId(textureId);
    ASSERT_TEXT(data->GetType() == DDI_TEXTURE_CUBE, "data.GetType() == DDI_TEXTURE_CUBE");
    CIGrTextureCubeData* cube = static_cast<CIGrTextureCubeData*>(data);
    ASSERT_TEXT(!cube->IsRenderTarget(), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    ASSERT(face < 6);
    const uint8_t* bits = nullptr;
    uint32_t format = GR_FORMAT_DXT1;
    // Without pixels the cube is treated as 4x4, so level 1 is 2x2 and level 2 is 1x1.
    Coord2u dims = AtMostFour(LevelDims({4, 4}, level));
    if (cube->m_bits) {
        ASSERT_TEXT(level < cube->m_levels, "level < m_levels");
        bits = cube->m_bits[face][level];
        if (bits) {
            format = cube->m_format;
            dims = LevelDims(cube->m_dims, level);
        } else {
            // This one level is missing although the cube has others, so the placeholder fills at
            // most 4x4 of its real size.
            dims = AtMostFour(LevelDims(cube->m_dims, level));
        }
    }
    if (!bits) bits = GR_TEXTURE_PLACEHOLDER;
    uint8_t* dest[1] = {(uint8_t*)destBits};
    const uint8_t* source[1] = {bits};
    ImgBlt(dest, nullptr, destFormat, &destPitch, source, nullptr, format, nullptr, dims, 1, 0, nullptr);
}

void DdiTextureGetInfo(uint32_t textureId, Coord2u* dims, uint32_t* levels, uint32_t* flags) {
    IGrTextureDataFromId(textureId)->GetInfo(dims, levels, flags);
}

// Lists the formats to try, best first: the caller counts index up from 0 until the result is 0.
// Past the end the outputs are set to GR_FORMATS and 0 bits, so they are defined on both paths.
uint32_t DdiTextureGetFormat(uint32_t textureId, uint32_t index, uint32_t* format, uint32_t* bitsPerPixel) {
    uint32_t candidates[16];
    uint32_t count = IGrTextureFallbacks(IGrTextureDataFromId(textureId)->GetFormat(), candidates);
    if (index >= count) {
        *format = GR_FORMATS;
        *bitsPerPixel = 0;
        return 0;
    }
    *format = candidates[index];
    *bitsPerPixel = ImgFmtGetBitCount(candidates[index]);
    return 1;
}

uint32_t DdiTextureGetType(uint32_t textureId) { return IGrTextureDataFromId(textureId)->GetType(); }

// Asks the id manager without resolving the id, so a dead id gives 0 instead of a fatal error.
uint32_t DdiTextureExists(uint32_t textureId) { return IdMgrIsValid(GrIdGetMgr(DDI_ID_TEXTURE), textureId); }
