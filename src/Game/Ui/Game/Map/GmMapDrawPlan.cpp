/*
 * Turns one frame's detail, opacity and layer switches into an ordered list of coloured items,
 * with a batch-end item after each group. Detail 0 gives parchment and satellite, values between 0
 * and 1 put the fading satellite over the chunks, and detail 1 leaves the satellite out.
 */
#include "Game/Ui/Game/Map/GmMapDrawPlan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GM_MAP_CLOUD_FADE_START = 0.75f;
constexpr float GM_MAP_CLOUD_FADE_SPAN = 0.19999998807907104f;

uint8_t Byte(float v) { return (uint8_t)std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f); }
uint32_t White(uint8_t alpha) { return (uint32_t)alpha << 24 | 0xFFFFFF; }
// Scales all four channels alike, alpha included, whereas White changes alpha alone: 0x80 gives
// 0x80808080.
uint32_t Grey(uint8_t all) { return (uint32_t)all * 0x01010101u; }

struct Builder {
    GmMapDrawPlan* plan;
    void Add(uint32_t layer, uint32_t colour, uint32_t index = 0) { plan->items.push_back({layer, index, colour}); }
    void Close() { Add(GM_MAP_LAYER_BATCH_END, 0); }
};

}  // namespace

void GmMapViewPlanDraw(const GmMapDrawInput& in, GmMapDrawPlan* plan) {
    plan->items.clear();
    Builder b{plan};
    const float t = in.transparency, d = in.detail;
    const uint32_t parchment = White(Byte(t));
    auto satellite = [&](float f) {
        if (f == 1.0f) {
            b.Add(GM_MAP_LAYER_PARCHMENT, parchment);
            b.Close();
        }
        const uint8_t alpha = Byte(t * f);
        b.Add(GM_MAP_LAYER_SATELLITE, White(alpha));
        b.Close();
        plan->marker = GM_MAP_MARKER_B;
        plan->markerAlpha = alpha;
    };
    if (d == 0.0f) {
        satellite(1.0f);
    } else {
        // The fourth root brings chunks in early: detail 0.0625 already gives them half opacity.
        const float f = std::sqrt(std::sqrt(d));
        b.Add(GM_MAP_LAYER_PARCHMENT, parchment);
        b.Close();
        for (uint32_t i = 0; i < in.chunkCount; ++i) {
            float alpha = f * t;
            // A remaining fade of 0.125 halves the alpha; from 0.25 up the factor is zero or
            // negative, which Byte clamps to 0.
            if (in.chunks[i].fade > 0.0f) alpha *= 1.0f - 4.0f * in.chunks[i].fade;
            b.Add(GM_MAP_LAYER_CHUNK, White(Byte(alpha)), i);
        }
        b.Close();
        // Stands only if the satellite call below is skipped, since that call overwrites both
        // marker and alpha.
        plan->marker = in.markerASet ? GM_MAP_MARKER_A : GM_MAP_MARKER_B;
        plan->markerAlpha = Byte(t * f);
        if (d < 1.0f) satellite(1.0f - d);
    }
    for (uint32_t i = 0; i < in.frontierCount; ++i) b.Add(GM_MAP_LAYER_FRONTIER, parchment, i);
    b.Close();
    const uint32_t scaled = Grey(Byte(d * t));
    b.Add(GM_MAP_LAYER_FOG, scaled);
    b.Close();
    if (in.clouds) {
        b.Add(GM_MAP_LAYER_CLOUD_SINGLE, scaled);
        // Full up to detail 0.75, about half at 0.85 and gone from about 0.95.
        const float fade = std::clamp(1.0f - (d - GM_MAP_CLOUD_FADE_START) / GM_MAP_CLOUD_FADE_SPAN, 0.0f, 1.0f);
        b.Add(GM_MAP_LAYER_CLOUD_DOUBLE, White(Byte(fade * t)));
    }
    if (in.trail) b.Add(GM_MAP_LAYER_TRAIL, scaled);
    b.Add(GM_MAP_LAYER_EDGE, Grey(Byte(t)));
    b.Close();
}
