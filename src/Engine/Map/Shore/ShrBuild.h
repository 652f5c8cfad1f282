// Shore strips: the band of one chain within one shore cell as an indexed triangle list,
// and a cell's two models from its chains' strips. Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/Img/ImgFormat.h"

struct ShrCell;
struct ShrChain;
struct ShrRenderer;

constexpr uint32_t SHR_STRIP_FVF = 0x109;
constexpr uint32_t SHR_WHITE = 0xFFFFFF;

// 24 bytes, the layout of vertex format 0x109.
struct ShrVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ShrVertex) == 24);

// The smoothed left normal of a chain at point i (wrapping for a loop; "loop || index <
// pointCount" otherwise); a zero sum stays zero.
MathVec2 ShrChainNormal(uint32_t count, const MathVec2* points, uint32_t loop, uint32_t index);
// The strip's vertices and indices for the segments starting in the cell; both empty when
// none does ("points", "pointCount >= 2").
void ShrBuildStripData(const MathRect& cell, uint32_t count, const MathVec2* points, float altitude, uint32_t loop,
                       Coord2u textureDims, float opacity, std::vector<ShrVertex>* vertices,
                       std::vector<uint16_t>* indices);
// The same as a geoset, or null without a vertex.
HGrGeoset ShrBuildStrip(const MathRect& cell, uint32_t count, const MathVec2* points, float altitude, uint32_t loop,
                        Coord2u textureDims, float opacity);
// Rebuilds one cell record from the chains found for its rectangle.
void ShrBuildCell(ShrCell* cell, ShrRenderer* renderer, const MathRect& rect, const std::vector<ShrChain*>& chains);
