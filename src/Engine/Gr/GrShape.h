// Procedural geometry: an axis-aligned box, a flat disc, a capped cylinder, a sphere and a
// screen or world quad, made without a model file. Every shape is vertex format 0x105 (position,
// normal, one texture set; 32 bytes) with triangle lists of 16-bit indices. The geoset
// creators are interactive-thread only; the builders fill caller arrays on any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrGeoset.h"

constexpr uint32_t GR_SHAPE_FVF = 0x105;

struct GrShapeVertex {
    MathVec3 position;
    MathVec3 normal;
    float u, v;
};
static_assert(sizeof(GrShapeVertex) == 32, "vertex format 0x105");

// max must not lie below min on any axis (fatal). 26 vertices, 48 indices.
HGrGeoset GrGeosetCreateBox(const MathVec3* minPoint, const MathVec3* maxPoint);
// Around (centreX, centreY) from zRange[0] to zRange[1]; at least 3 segments ("rings >= 3").
// 4S + 6 vertices, 12S indices; the seam's vertices repeat the first ring's.
HGrGeoset GrGeosetCreateCylinder(float centreX, float centreY, float radius, const float zRange[2],
                                 uint32_t segments);
// Rings bands from pole to pole and twice as many segments around; 3 to
// GR_SHAPE_SPHERE_MAX_RINGS rings (fatal). (R + 1)(2R + 1) vertices, 12 R^2 indices.
constexpr uint32_t GR_SHAPE_SPHERE_MAX_RINGS = 128;  // keeps the indices within 16 bits
HGrGeoset GrGeosetCreateSphere(const MathVec3* centre, float radius, uint32_t rings);
// rect: left, top, right, bottom at depth z. Texture mode 1 maps 0..1; others -1..1 (screen).
HGrGeoset GrGeosetCreateQuad(const MathRect* rect, float z, uint32_t textureMode);

// The shapes' data, for the creators above and for the model variants.
namespace IGrShape {
void BuildBox(const MathVec3& minPoint, const MathVec3& maxPoint, Array<GrShapeVertex>* vertices,
              Array<uint16_t>* indices);
// S + 1 vertices facing -z, 3S indices.
void BuildDisc(const MathVec3& centre, float radius, uint32_t segments, uint32_t textureMode,
               Array<GrShapeVertex>* vertices, Array<uint16_t>* indices);
void BuildCylinder(float centreX, float centreY, float radius, const float zRange[2], uint32_t segments,
                   Array<GrShapeVertex>* vertices, Array<uint16_t>* indices);
void BuildSphere(const MathVec3& centre, float radius, uint32_t rings, Array<GrShapeVertex>* vertices,
                 Array<uint16_t>* indices);
void BuildQuad(const MathRect& rect, float z, uint32_t textureMode, Array<GrShapeVertex>* vertices,
               Array<uint16_t>* indices);
}  // namespace IGrShape
