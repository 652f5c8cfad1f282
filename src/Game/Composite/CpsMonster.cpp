/*
 * Builds the engine models of creatures and unpacks the tint word that recolours and scales them.
 * CreateModel takes the class's skin from the shared cache, or has it loaded, shifted and stored
 * there, and passes it to the model as a blit texture. The geometry is combined from part ids on a
 * skeleton where the record flags ask for it, and otherwise comes whole from the model file.
 * ReadCompositeIds collects a character's part ids into a fixed array.
 */
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsMonster.h"
#include "Game/Composite/CpsMonsterInt.h"
#include "Game/Composite/CpsNeighbours.h"

namespace ICpsMonster {

bool TintAdjust(uint32_t tint, ConstColorTransform* out) {
    // The casts keep one byte each and read it as signed. Tint 0x6400EC0A has hue 10, saturation
    // -20 and value 0, which gives 0.628, 0.8 and 1.0 in the last three entries.
    const int8_t hue = (int8_t)(tint & 0xFF), saturation = (int8_t)(tint >> 8), value = (int8_t)(tint >> 16);
    if (!hue && !saturation && !value) return false;
    *out = {{0.0f, 1.0f, (float)hue * 0.0628f, 1.0f + (float)saturation * 0.01f, 1.0f + (float)value * 0.01f}};
    return true;
}

// A top byte of 0x64 gives 1.0; a top byte of 3 is raised to 6 and gives 0.06.
float TintScale(uint32_t tint) {
    uint32_t scale = tint >> 24;
    // A scale of 0 would fail the model's scale check, and the views refuse those below 0.06.
    if (scale < CPS_TINT_SCALE_MIN) {
        LogMsgA(LOG_ERROR, "Composite: creature scale %u/100 raised to %u/100", scale, CPS_TINT_SCALE_MIN);
        scale = CPS_TINT_SCALE_MIN;
    }
    return (float)scale / 100.0f;
}

HGrTexture ClassSkin(uint32_t classId, uint32_t skinFileId, uint32_t tint) {
    if (HGrTexture shared = CpsCacheFindSkin(classId)) return shared;  // shifted already
    if (!skinFileId) return nullptr;
    char16_t path[3];
    MakeArchiveFilePath(skinFileId, path);
    HGrTexture skin = GrTextureCreateFromFile(path, GR_TEXTURE_ENABLE_MODIFICATION);
    ConstColorTransform shift;
    if (TintAdjust(tint, &shift))
        GrTextureAdjustColor(skin, shift.c[0], shift.c[1], shift.c[2], shift.c[3], shift.c[4]);
    // Stored after the shift, so later monsters of the class receive the finished colours. The
    // cache takes its own handle, and the caller gets this one.
    CpsCacheStoreSkin(classId, skin);
    return skin;
}

}  // namespace ICpsMonster

namespace {

constexpr uint32_t SKIN_BLIT_TEXTURE = 0;  // the model's skin blit slot
constexpr uint32_t MODEL_BLITS = 6;
constexpr uint32_t MONSTER_LAYER = 1;
constexpr uint32_t CPS_ANIM_SWITCH_SILENT = 0xD0997AE3;  // the quiet creature's animation switch

}  // namespace

namespace ICpsMonster {

HModel CreateSimpleModel(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3]) {
    char16_t path[3];
    MakeArchiveFilePath(skeletonFileId, path);
    HModel model = nullptr;
    if (geometryFileId) {
        model = ModelCreateFromSkeleton(path, position, 0, nullptr);
        if (model) ModelCreateCombined(model, 1, &geometryFileId, nullptr);
    }
    // Also reached when the skeleton model could not be created, so loading the whole file is the
    // fallback.
    if (!model) model = ModelCreateFromFile(path, position, 0, nullptr);
    ASSERT_TEXT(model, "model");
    ModelSetLayer(model, MONSTER_LAYER);
    return model;
}

HModel CreateModel(const CpsMonsterSource& source, const float position[3]) {
    ConstColorTransform shift;
    const bool hue = TintAdjust(source.tint, &shift);
    // Asked before ClassSkin, which stores a new skin and would make its class look shared
    // already. Only the answer matters, so the handle is closed at once.
    HGrTexture found = CpsCacheFindSkin(source.classId);
    const bool shared = found != nullptr;
    if (found) HandleClose(HandleOf(found));
    HGrTexture blits[MODEL_BLITS] = {};
    blits[SKIN_BLIT_TEXTURE] = ClassSkin(source.classId, source.skinFileId, source.tint);

    const uint32_t flags =
        (source.recordFlags & CPS_RECORD_SILENT_OFF_MAP) && source.mapType == 0 ? MODEL_FLAG_SILENT : 0;
    char16_t path[3];
    MakeArchiveFilePath(source.modelFileId, path);
    HModel model = nullptr;
    if ((source.recordFlags & CPS_RECORD_COMPOSITE_DATA) && source.idCount) {
        model = ModelCreateFromSkeleton(path, position, flags, blits);
        if (model) ModelCreateCombined(model, source.idCount, source.ids, nullptr);
    }
    if (!model) model = ModelCreateFromFile(path, position, flags, blits);
    ASSERT_TEXT(model, "model");
    // Unlike the model flag above, this switch does not depend on the map type.
    if (source.recordFlags & CPS_RECORD_SILENT_OFF_MAP) ModelAnimSetFlag(model, CPS_ANIM_SWITCH_SILENT, 1);
    ModelSetLayer(model, MONSTER_LAYER);
    // Kept open until here because the fallback load may still need it after the skeleton attempt.
    if (blits[SKIN_BLIT_TEXTURE]) HandleClose(HandleOf(blits[SKIN_BLIT_TEXTURE]));

    if (!shared && hue) {
        HGrTexture texture = nullptr, mask = nullptr;
        ModelGetTexture(model, SKIN_BLIT_TEXTURE, &texture, &mask);
        if (!texture)
            LogMsgA(LOG_ERROR,
                    "Monster class %u specifies a hue shift but model does not use MODEL_TEX_BLITID_SKIN.  FileId=%x.",
                    source.classId, source.modelFileId);
        if (texture) HandleClose(HandleOf(texture));
        if (mask) HandleClose(HandleOf(mask));
    }
    return model;
}

uint32_t ReadCompositeIds(uint32_t agent, uint32_t ids[CPS_MONSTER_IDS]) {
    // The loop tests the count before it makes the call, so nothing is written past the last
    // entry.
    uint32_t count = 0, cursor = 0;
    while (count < CPS_MONSTER_IDS && CharCliCharacterEnumCompositeData(agent, &cursor, &ids[count])) ++count;
    if (count == CPS_MONSTER_IDS) {
        LogMsgA(LOG_ERROR,
                "CharCliCharacterEnumCompositeData() returned more than %u composite ids and the model geometry was "
                "truncated.",
                CPS_MONSTER_IDS - 1);
    }
    return count;
}

}  // namespace ICpsMonster
