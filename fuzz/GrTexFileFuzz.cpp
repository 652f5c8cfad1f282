// Texture files from outside: the bytes are a file the texture cache reads through the image
// entry (any kind the readers take), loaded with the default flags, as a single level and as
// a modifiable texture. Each load ends ready; every level then goes through the conversion a
// back end's upload makes, and the modifiable one takes a colour change, an unpack and blits
// to and from a texture of the program's own. The file layer is the in-memory fake; the
// back-end entries record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "support/fakes/FakeFile.h"

namespace {

// What a back end does before and during an upload: the description, then every level.
void Upload(HGrTexture texture) {
    uint32_t id = IGrTextureGetId(IGrTextureFromHandle(texture));
    Coord2u dims;
    uint32_t levels, flags, format, bits;
    DdiTextureGetInfo(id, &dims, &levels, &flags);
    DdiTextureGetFormat(id, 0, &format, &bits);
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t w = dims.x >> l ? dims.x >> l : 1, h = dims.y >> l ? dims.y >> l : 1;
        std::vector<uint32_t> pixels((size_t)w * h);
        DdiTextureBlt(id, pixels.data(), GR_FORMAT_ARGB8888, w * 4, l);
    }
}

HGrTexture Solid(Coord2u dims, uint32_t flags) {
    uint8_t** bits = ImgMemAlloc(GR_FORMAT_ARGB8888, dims, 0, nullptr);
    for (uint32_t l = 0; l < ImgCalcLevelCount(dims); ++l)
        for (uint32_t i = 0; i < ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, dims, l); ++i) bits[l][i] = (uint8_t)(i * 7);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, ImgCalcLevelCount(dims), flags);
    MemFree(bits);
    return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static bool s_interactive = (PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE)), true);
    (void)s_interactive;
    GrTextureSetModificationBudget(false);
    FakeFileSet(u"any.tex", std::vector<uint8_t>(data, data + size));
    const uint32_t FLAGS[] = {0, GR_TEXTURE_SINGLE_LEVEL, GR_TEXTURE_ENABLE_MODIFICATION};
    for (uint32_t flags : FLAGS) {
        HGrTexture texture = GrTextureCreateFromFile(u"any.tex", flags);
        if (!IGrTextureIsReady(IGrTextureFromHandle(texture))) abort();
        Upload(texture);
        if (flags & GR_TEXTURE_ENABLE_MODIFICATION) {
            HGrTexture other = Solid({16, 16}, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_BLIT_SOURCE);
            GrTextureAdjustColor(texture, 0.25f, 1.5f, 0.5f, 0.75f, 1.25f);
            GrTextureUnpack(texture, 1);
            GrTextureBlt(texture, {0, 0}, other, GR_BLT_BLEND);
            GrTextureBltRect(texture, {4, 4}, other, {0, 0, 8, 8}, 1, 0);
            GrTextureBltRect(texture, {3, 1}, other, {2, 2, 9, 7}, 0, GR_BLT_PRESERVE_DEST_ALPHA);
            GrTextureBltRect(other, {4, 0}, texture, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF}, 0, 0);
            GrTextureRemoveLevel(texture, 1);
            Upload(texture);
            Upload(other);
            HandleClose(HandleOf(other));
        }
        HandleClose(HandleOf(texture));
    }
    GrTextureFrameUpdate();
    FakeFileReset();
    return 0;
}
