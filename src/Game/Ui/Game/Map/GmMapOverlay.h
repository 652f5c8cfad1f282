// The map view's overlays in numbers: the edge fade that frames the presented part of the
// world, the trail marks where the player walked, and the two position markers (a direction
// arrow and a marker that spins once every 16 seconds). The geometry lies in the view's
// plane, whose y is the negated map y. Pure functions: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

constexpr uint32_t GM_MAP_EDGE_VERTICES = 16;
constexpr uint32_t GM_MAP_EDGE_INDICES = 48;
constexpr uint32_t GM_MAP_EDGE_VERTEX_FLOATS = 5;  // x, y, z, u, v (vertex format 0x101)
constexpr uint32_t GM_MAP_EDGE_TEXELS = 32;        // the fade texture's side
constexpr float GM_MAP_EDGE_WIDE = 85.0f;          // the fade over the world's own area
constexpr float GM_MAP_EDGE_NARROW = 16.0f;
constexpr float GM_MAP_TRAIL_CELL_UNITS = 1152.0f;  // world units of a trail cell
constexpr float GM_MAP_TRAIL_MARK_HALF = 4.0f;      // a mark is 8 x 8 map pixels
constexpr float GM_MAP_MARKER_SPIN_TURNS = 0.0625f; // turns a second
constexpr float GM_MAP_MARKER_FADE_PIXELS = 36.0f;  // the marker fades this near the player

// The luminance of row i of the edge-fade texture: 255 - floor(255 i / 31).
uint8_t GmMapEdgeTexel(uint32_t row);
// The fade width: wide when the content rectangle and the world's bounds (both in the
// view's plane) overlap with positive area on both axes, else narrow.
float GmMapEdgeFadeWidth(const MathRect& content, const MathRect& bounds);
// The edge fade's 16 vertices and 48 indices: bands of width w inside the inner rectangle's
// edges, and the space between it and the fade rectangle filled with the texture's first row.
void GmMapViewEdgeGeoset(float* vertices, uint16_t* indices, const MathRect& inner, float w, const MathRect& fade);

// The player's trail cell on a grid of columns x rows (each at least 1) over the map rectangle
// (map pixels, unsigned as the view keeps it): clamped into the grid, the far edge included.
void GmMapTrailCell(const uint32_t mapRect[4], const MathVec2& player, uint32_t columns, uint32_t rows,
                    uint32_t* column, uint32_t* row);
// The marks of a trail grid (one 16-bit word a cell: x in bits 0-5, y in bits 6-11, in 63rds
// of the cell; 0 for none) in map pixels, appended to points.
void GmMapTrailPoints(const uint16_t* grid, uint32_t columns, uint32_t rows, const uint32_t mapRect[4],
                      Array<MathVec2>* points);
// The quads of n marks: 4 n vertices (5 floats each) and 6 n indices.
void GmMapTrailQuads(const MathVec2* points, uint32_t n, float* vertices, uint16_t* indices);

// The direction of marker A: away from the map rectangle's centre, or from the player to the
// marker once the player is beyond it. 0 when the rectangle is not valid.
float GmMapMarkerAngle(const MathVec2& a, const uint32_t mapRect[4], const MathVec2& player);
// The spinning marker's angle after t seconds, kept in [0, 2 pi).
float GmMapMarkerSpin(float angle, float seconds);
// The marker's alpha near the player when the detail amount is 1: scaled down by the
// distance within 36 map pixels, else unchanged.
uint8_t GmMapMarkerNearAlpha(const MathVec2& marker, const MathVec2& player, uint8_t alpha);
