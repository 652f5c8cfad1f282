// The frontier's geometry: the influence field of two sides' control points, the zero
// contour of one side's field traced on a grid and joined into ordered chains, and the ribbon
// drawn along each chain (opaque where the other side is strong, clear where it is weak).
// Pure: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"

struct GmMapFrontierPoint {
    uint32_t mission;
    uint32_t side;  // 0 or 1
    MathVec2 position;
};

// The falloff of one control point's influence: 1 / (d k + 1) up to s, then falling linearly
// to 0 at e; b is subtracted from the field.
struct GmMapFrontierFalloff {
    float k = 1.0f, s = 0.0f, e = 1000.0f, b = 0.0f;
    float m = 1.0f, e2 = 1000000.0f, q = 0.001f, eq = 1.0f;
};
// Fatal unless s < e.
void GmMapFrontierMakeFalloff(float a, float s, float e, float b, GmMapFrontierFalloff* out);

struct GmMapFrontierSample {
    float value = 0.0f;             // positive inside the side's territory
    MathVec2 gradient = {0.0f, 0.0f};
    float opposing = 0.0f;          // the other side's influence total
};
void GmMapFrontierField(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, uint32_t side,
                        const MathVec2& at, GmMapFrontierSample* out);

// A contour chain in order; `closed` when its last point joins its first.
struct GmMapFrontierIntercept {
    MathVec2 position;
    MathVec2 gradient;
    float opposing;
};
struct GmMapFrontierChain {
    std::vector<GmMapFrontierIntercept> points;
    bool closed = false;
};

// The box around the points grown by e; false (nothing to trace) without points.
bool GmMapFrontierBounds(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, MathRect* out);
// The side's zero contour over the box, sampled every `cell` units.
void GmMapFrontierTrace(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, uint32_t side,
                        const MathRect& box, float cell, std::vector<GmMapFrontierChain>* chains);

struct GmMapFrontierVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GmMapFrontierVertex) == 24, "the ribbon vertex is 24 bytes");
constexpr uint32_t GM_MAP_FRONTIER_FVF = 0x109;  // position, colour, one texture pair
constexpr float GM_MAP_FRONTIER_WIDTH = 32.0f;

// The alpha of a point from the other side's influence: 0 at or below lo, 255 at or above hi.
uint8_t GmMapFrontierAlpha(float opposing, float lo, float hi);
// The ribbons of all chains: strips of quads, restarted where a segment is clear at both
// ends or u wraps past +-1000.
void GmMapFrontierRibbon(const std::vector<GmMapFrontierChain>& chains, float textureScale, float alphaLo,
                         float alphaHi, std::vector<GmMapFrontierVertex>* vertices, std::vector<uint16_t>* indices);
