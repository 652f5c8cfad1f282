// Model textures: the base textures a geometry's materials name (once per geometry), the
// blit sources behind an instance's six blit slots, the mip-level and complexity views and
// the preview placeholder. Texture names come from model files: an archive id path or a
// path confined below the model's folder; any other name is the missing texture, logged
// once per geometry.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Intern/MdlObject.h"

namespace {

// Texture handles are cached on the geometry and shared by its instances, while an instance owns
// the handles in its blit slots. ModelGeomLoadTextures walks the layered and binary material
// references, and LoadReference sends each usable one either to m_baseTexs or, through a source
// kept on the geometry, to a blit slot. Materials are acquired after that, so changing a blit
// texture means releasing them, swapping the slot, loading and acquiring again. The mip view
// repaints lower levels of compressed images, and the complexity view colours submodels by a count
// of the geometry's parts.
HGrTexture Missing() { return (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_MISSING))); }

// A texture of the geometry's path index, or the missing texture for a refused name.
HGrTexture LoadPath(ModelGeom* geom, uint32_t path, bool cube, uint32_t flags) {
    if (HGrTexture t = ModelTexLoad(geom->m_name, geom->m_texPaths[path], cube, flags)) return t;
    if (!geom->m_texPathLogged) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(geom->m_name, name, MDL_PATH_CHARS);
        LogMsg(LOG_ERROR, u"Model: texture '%s' of '%s' refused", geom->m_texPaths[path], name);
        geom->m_texPathLogged = true;
    }
    return Missing();
}

// The low 7 bits of pathWord are the path index and 0x80 marks a cube map; the low 5 bits of
// slotWord are the blit slot and 0x20 asks for a second source. Words 0x83 and 0x22 thus mean cube
// path 3 for slot 2, with path 4 as the second source.
void LoadReference(ModelGeom* geom, uint32_t pathWord, uint32_t slotWord, uint32_t layeredFlag,
                   uint32_t modelFlag80, HGrTexture* blitTexs, uint32_t modelFlags) {
    const uint32_t path = pathWord & 0x7F, slot = slotWord & 0x1F;
    const bool cube = pathWord & 0x80;
    if (path >= geom->m_texPathCount) return;
    // Without instance slots a reference that names a blit slot is served by a base texture too.
    // Handles already present are kept, so repeated calls load nothing twice.
    if (slot >= MODEL_NUM_TEX_BLITIDS || !blitTexs) {
        if (!geom->m_baseTexs[path]) geom->m_baseTexs[path] = LoadPath(geom, path, cube, layeredFlag);
        return;
    }
    // A filled slot wins, so a texture set by the caller is not replaced by the model's own.
    if (blitTexs[slot]) return;
    // With bit 0x1 of modelFlags set nothing is loaded here, and the assertion below then needs a
    // source already held by the geometry.
    if (!geom->m_blitSrcTexs[slot] && !(modelFlags & 0x1)) {
        uint32_t flags = layeredFlag | (cube ? 0 : GR_TEXTURE_ENABLE_MODIFICATION);
        if (modelFlag80) flags |= 0x80;
        geom->m_blitSrcTexs[slot] = LoadPath(geom, path, cube, flags);
        if ((slotWord & 0x20) && !geom->m_blitSrcTexs2[slot] && path + 1 < geom->m_texPathCount)
            geom->m_blitSrcTexs2[slot] = LoadPath(geom, path + 1, false, 0);
    }
    ASSERT_TEXT(geom->m_blitSrcTexs[slot], "texturePtr");
    // The slot gets its own alias, so closing it leaves the shared source in place for other
    // instances.
    blitTexs[slot] = GrTextureCreateAlias(geom->m_blitSrcTexs[slot]);
}

// A DXT block's end colours for a painted level: red, green, blue by level.
uint32_t LevelWord(uint32_t level, bool keepOrder) {
    // A word holds two 5:6:5 colours, the first in the low half. ORDERED puts the larger one first
    // and SWAPPED the smaller, because DXT1 reads that order as a choice between four colours and
    // three plus transparency.
    static const uint32_t ORDERED[] = {0xF000F800, 0x07D007E0, 0x001E001F};
    static const uint32_t SWAPPED[] = {0xF800F000, 0x07E007D0, 0x001F001E};
    const uint32_t i = level >= 3 ? 2 : level - 1;
    return keepOrder ? ORDERED[i] : SWAPPED[i];
}

}  // namespace

// Null means that the name was refused as a data path, or that creating the texture gave null;
// LoadPath turns either into the missing texture.
HGrTexture ModelTexLoad(const char16_t* baseFile, const char16_t* path, bool cube, uint32_t flags) {
    char16_t full[MDL_PATH_CHARS];
    if (!IMdlLoadDataPath(baseFile, path, full, MDL_PATH_CHARS)) return nullptr;
    if (cube) return (HGrTexture)HandleOf(GrTextureCubeCreateFromFile(full, flags));
    return GrTextureCreateFromFile(full, flags);
}

void ModelGeomLoadTextures(ModelGeom* geom, uint32_t modelFlag80, HGrTexture* blitTexs, uint32_t modelFlags) {
    // The zeroed entries mark paths not loaded yet. The extra entry keeps the size above zero for
    // a geometry without paths.
    if (!geom->m_baseTexs) geom->m_baseTexs = (HGrTexture*)MEM_ALLOC_ZERO(sizeof(HGrTexture) * (geom->m_texPathCount + 1));
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    for (uint32_t i = 0; i < l.mtlCount; ++i) {
        const MdlLayeredMtl& r = l.mtls[i];
        const uint32_t layered = r.stageFlags & 0x8 ? 0x20 : 0;
        for (uint32_t k = r.firstLayer; k < r.firstLayer + r.shaderCount; ++k)
            LoadReference(geom, l.texPath[k], l.texSlot[k], layered, modelFlag80, blitTexs, modelFlags);
    }
    const MdlBinaryMtls& b = geom->m_binaryMtls;
    for (uint32_t k = 0; k < b.texCount; ++k)
        LoadReference(geom, b.texRefs[k].pathWord, b.texRefs[k].slotWord, 0, modelFlag80, blitTexs, modelFlags);
}

void ModelGeomLoadMipViewTextures(ModelGeom* geom) {
    if (geom->m_mipViewTexs) return;
    geom->m_mipViewTexs = (HGrTexture*)MEM_ALLOC_ZERO(sizeof(HGrTexture) * (geom->m_texPathCount + 1));
    for (uint32_t i = 0; i < geom->m_texPathCount; ++i)
        geom->m_mipViewTexs[i] = ModelTexLoadMipView(geom->m_name, geom->m_texPaths[i]);
}

void ModelSetBlitTextureInternal(CModel* model, uint32_t blitTexId, HGrTexture texture) {
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId<MODEL_NUM_TEX_BLITIDS");
    ModelGeom* geom = model->m_geom;
    // Both material sets were acquired with the old blit handles, so they go before the slot
    // changes. The flags a set brought are taken off the model, and the acquire below may put new
    // ones back.
    for (ModelMtls** slot : {&model->m_iOpaqueMtls, &model->m_iTranslucentMtls}) {
        if (*slot) {
            model->m_flags &= ~(*slot)->modelFlags;
            ModelMtlsRelease(geom, *slot);
        }
        *slot = nullptr;
    }
    HGrTexture& blit = model->m_blitTexs[blitTexId];
    if (blit) HandleClose(HandleOf(blit));
    // The slot holds its own duplicate and the caller keeps its handle. With null the slot stays
    // empty, and the next call refills it from the geometry's source if a material refers to it.
    blit = texture ? (HGrTexture)HandleDup(HandleOf(texture)) : nullptr;
    ModelGeomLoadTextures(geom, model->m_flags & 0x80, model->m_blitTexs, model->m_flags);
    const uint32_t matrixBase = model->m_skel->m_dualTrackCount;
    ModelMtlsAcquire(geom, ModelEffectKey(model), model->m_blitTexs, matrixBase, &model->m_iOpaqueMtls,
                     &model->m_flags);
    // Flags of the translucent set land in a throwaway variable, so only the opaque set affects
    // the model's flags.
    uint32_t scratch = 0;
    ModelMtlsAcquire(geom, MODEL_MTL_KEY_TRANSLUCENT, model->m_blitTexs, matrixBase, &model->m_iTranslucentMtls,
                     &scratch);
    if (model->m_grModel) ModelApplyMtls(model);
}

// Level 0 is left as it is. A 64x64 image with 3 levels gets 64 red blocks at 32x32 and 16 green
// ones at 16x16, and the result is 3, the level count for the texture.
uint32_t ModelTexPaintMipLevels(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels) {
    const bool dxt1 = format == MODEL_FORMAT_DXT1;
    uint32_t w = dims.x, h = dims.y, level = 1;
    // Only the levels the image holds: a file may hold fewer than its sides allow.
    for (; level < levels && w >= 2 && h >= 2; ++level) {
        w /= 2;
        h /= 2;
        uint8_t* block = bits[level];
        const uint32_t blocks = w * h / 16, stride = dxt1 ? 8 : 16;
        for (uint32_t k = 0; k < blocks; ++k, block += stride) {
            // DXT3 and DXT5 blocks start with 8 bytes of alpha, so their colours come after it.
            uint8_t* colors = dxt1 ? block : block + 8;
            // DXT1 takes its mode from the order of the two colours, so the block's own order is
            // kept. Only these four bytes change; the indices after them still show the picture's
            // pattern.
            const bool keepOrder = !dxt1 || ByteLoadLe16(colors) > ByteLoadLe16(colors + 2);
            ByteStoreLe32(colors, LevelWord(level, keepOrder));
        }
    }
    return level;
}

HGrTexture ModelTexLoadMipView(const char16_t* baseFile, const char16_t* path) {
    char16_t full[MDL_PATH_CHARS];
    uint8_t** bits = nullptr;
    uint32_t* palette = nullptr;
    uint32_t format = 0, levels = 0;
    Coord2u dims = {};
    if (!path[0] || !IMdlLoadDataPath(baseFile, path, full, MDL_PATH_CHARS)) return ModelTexWhite();
    if (!GrImageReadFile(full, &bits, &palette, &format, &dims, &levels)) {
        LogMsg(LOG_ERROR, u"MdlTex: can't load texture '%s'", full);
        return ModelTexWhite();
    }
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 48 & 47 is 32. Zero
    // would pass that test and is excluded first.
    const bool powers = dims.x && dims.y && !(dims.x & (dims.x - 1)) && !(dims.y & (dims.y - 1));
    if (!powers) LogMsg(LOG_ERROR, u"MdlTex: Invalid texture dimensions for '%s'", full);
    if (!powers || (format != MODEL_FORMAT_DXT1 && format != MODEL_FORMAT_DXT3 && format != MODEL_FORMAT_DXT5)) {
        // On refusal the image is freed here; on success the texture created below takes the level
        // data over.
        GrImageFree(bits);
        if (palette) GrImageFree(palette);
        return ModelTexWhite();
    }
    const uint32_t painted = ModelTexPaintMipLevels(bits, format, dims, levels);
    return GrTextureCreate(bits, format, dims, painted, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

HGrTexture ModelTexWhite() { return (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_WHITE))); }

HGrTexture ModelTexCreatePlaceholder(uint32_t flags) {
    // Three levels of one white block each: both end colours 0xFFFF, every index 2.
    uint8_t** bits = nullptr;
    uint32_t* palette = nullptr;
    bits = GrImageAlloc(MODEL_FORMAT_DXT1, {4, 4}, 3, &palette);
    for (uint32_t level = 0; level < 3; ++level) {
        uint8_t* b = bits[level];
        // Equal end colours select the three-colour mode, where index 3 would be transparent;
        // index 2 is their average, here white.
        ByteStoreLe32(b, 0xFFFFFFFF);
        ByteStoreLe32(b + 4, 0xAAAAAAAA);
    }
    return GrTextureCreate(bits, MODEL_FORMAT_DXT1, {4, 4}, 3,
                           flags | GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

// Runs from white at 0 through green at 5 and yellow at 10 to red at 15 and above. A count of 3
// gives 0xFF66FF66 and 12 gives 0xFFFF9900.
uint32_t ModelComplexityColor(uint32_t n) {
    uint32_t r, g, b;
    if (n <= 5) {
        r = b = 255 - 51 * n;
        g = 255;
    } else if (n <= 10) {
        r = 51 * (n - 5);
        g = 255;
        b = 0;
    } else {
        if (n > 15) n = 15;
        r = 255;
        g = 255 - 51 * (n - 10);
        b = 0;
    }
    return 0xFF000000 | r << 16 | g << 8 | b;
}

// An unknown mode returns false before anything is changed. Only the opaque set is exchanged; the
// translucent one stays.
bool ModelMtlViewApply(CModel* model, uint32_t mode) {
    ModelGeom* geom = model->m_geom;
    const uint32_t matrixBase = model->m_skel->m_dualTrackCount;
    uint32_t key;
    switch (mode) {
        case 0: key = ModelEffectKey(model); break;
        case 1: key = MODEL_MTL_KEY_MIPVIEW; break;
        case 2: key = MODEL_MTL_KEY_COMPLEXITY; break;
        default: return false;
    }
    ModelMtlsAcquire(geom, key, model->m_blitTexs, matrixBase, &model->m_iOpaqueMtls, &model->m_flags);
    if (mode == 2) {
        const uint32_t n = geom->m_geoCount + geom->m_emitterGroupCount + geom->m_clothCount +
                           geom->m_lightningSystemCount + geom->m_streakSystemCount;
        const uint32_t color = ModelComplexityColor(n);
        const uint32_t count = IGrModelGetSubmodelCount(IGrModelFromHandle(model->m_grModel));
        for (uint32_t i = 0; i < count; ++i) GrModelSetSubmodelColor(model->m_grModel, i, &color);
        model->m_flags |= MODEL_MTLS_FLAG_COLOR;
    }
    model->m_mtlView = mode;
    ModelApplyMtls(model);
    return true;
}

void ModelSetMtlView(CModel* model, uint32_t mode) {
    if (mode == 2) model->m_flags &= ~MODEL_MTLS_FLAG_COLOR;
    ModelMtlViewApply(model, mode);
    // Tests the stored view, not the argument, so an unknown mode leaves a complexity view in
    // force with its colour flag set.
    if (model->m_mtlView == 2) model->m_flags |= MODEL_MTLS_FLAG_COLOR;
}
