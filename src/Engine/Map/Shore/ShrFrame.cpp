/*
 * Passes the map's per-frame calls on to the shore's renderer.
 */
#include "Engine/Map/Shore/ShrFrame.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Shore/Shr.h"

namespace {

// Index 0 is the low byte, blue: 0x00FF8000 at intensity 1 gives {0, 0.502, 1}. Nothing is clamped
// until ShrRendererSetLighting.
void Channels(uint32_t colour, float intensity, float out[3]) {
    // The colour's bytes in memory order, as the wave colour keeps them.
    for (uint32_t c = 0; c < 3; ++c) out[c] = (float)(colour >> (8 * c) & 0xFF) / 255.0f * intensity;
}

}  // namespace

void ShrUpdate(ShrShore* shore, float dt, float waterLevel, const MathVec3& eye) {
    ASSERT_TEXT(shore, "shore");
    // The eye goes first, so cells built by this move get their lift and wave phase in the same
    // frame.
    ShrRendererUpdateEye(shore, eye);
    ShrAnimate(&shore->renderer, dt, waterLevel);
}

void ShrSetLighting(ShrShore* shore, const MathVec3& direction, uint32_t lightColour, float lightIntensity,
                    uint32_t ambientColour, float ambientIntensity) {
    ASSERT_TEXT(shore, "shore");
    float light[3], ambient[3];
    Channels(lightColour, lightIntensity, light);
    Channels(ambientColour, ambientIntensity, ambient);
    ShrRendererSetLighting(&shore->renderer, direction, light, ambient);
}

void ShrGetModels(ShrShore* shore, const uint32_t* visLevel4, Array<HGrModel>* models) {
    ASSERT_TEXT(shore, "shore");
    ShrRendererGetModels(&shore->renderer, visLevel4, models);
}
