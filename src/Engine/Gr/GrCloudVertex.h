// The vertex every particle effect writes (clouds, lightning, streaks): a position, one ARGB
// colour and one texture-coordinate pair, 24 bytes, format GR_FVF_POSITION | GR_FVF_DIFFUSE |
// GR_FVF_TEXCOORD0. The effects answer this format from their vertex-format slot and write
// it straight into the back end's buffer.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiFvf.h"

struct CloudVertex {
    static constexpr uint32_t Fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CloudVertex) == 24, "the effect vertex is 24 bytes: the back end strides by it");
static_assert(CloudVertex::Fvf == 0x109);

// Every colour channel halved, alpha included, rounding down (the material's halving draw flag).
constexpr uint32_t GrEffectHalveColor(uint32_t color) { return (color >> 1) & 0x7F7F7F7F; }
constexpr uint32_t GR_EFFECT_DRAW_HALVE = 0x2000;       // draw flag: halve every colour
constexpr uint32_t GR_EFFECT_DRAW_SORT_MASK = 0xE0000;  // draw flags: any sorts particles back to front
