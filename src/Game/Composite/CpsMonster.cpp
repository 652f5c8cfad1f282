#include "Base/Rtl/Log.h"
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

}  // namespace ICpsMonster
