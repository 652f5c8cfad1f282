#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsMonsterInt.h"

namespace ICpsMonster {

bool TintAdjust(uint32_t tint, ConstColorTransform* out) {
    const int8_t hue = (int8_t)(tint & 0xFF), saturation = (int8_t)(tint >> 8), value = (int8_t)(tint >> 16);
    if (!hue && !saturation && !value) return false;
    *out = {{0.0f, 1.0f, (float)hue * 0.0628f, 1.0f + (float)saturation * 0.01f, 1.0f + (float)value * 0.01f}};
    return true;
}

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
    if (TintAdjust(tint, &shift)) GrTextureAdjustColor(skin, shift.c[0], shift.c[1], shift.c[2], shift.c[3], shift.c[4]);
    CpsCacheStoreSkin(classId, skin);
    return skin;
}

}  // namespace ICpsMonster
