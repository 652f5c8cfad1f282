// The rig's view of the ground: how far the terrain lifts the sight line to the camera, the
// obstacle test between the look-at point and the camera, and the sphere that keeps the
// camera out of the terrain. The grid form of the clearance serves the map and the tests.
// Interactive thread only; nothing outside the camera uses it.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmCamInternal.h"

constexpr float GM_CAM_CLEAR_RADIUS = 50.0f;  // the camera's sphere against the terrain
constexpr float GM_CAM_CELL = 96.0f;          // the terrain grid's cell side

// The pitch the camera needs on side `direction` at `distance` from `target` to see past the
// terrain between them: `pitch` itself when nothing rises into the sight line. A profile the
// map cannot give (fewer than two points) keeps the pitch; it is logged once until a profile
// comes again.
float GmCamTerrainLift(GmCamState& state, const MathVec2& direction, float pitch, float distance,
                       const MathVec3& target);

// The map's segment test (obstacles of the flags' classes, radius 0): true with the fraction
// of the way where it is blocked. Without a map nothing blocks.
bool GmCamSegmentBlocked(const MathVec3& from, const MathVec3& to, uint32_t flags, float* fraction);

// The terrain grid: cells of GM_CAM_CELL from the rectangle's x0 east and from its y1 south,
// and the height of every cell corner (column 0..columns, row 0..rows).
struct GmCamTerrainGrid {
    MathRect rect;
    uint32_t columns, rows;
    float (*height)(const void* user, uint32_t column, uint32_t row);
    const void* user;
};

// The point lifted to where a sphere of `radius` dropped from far above it rests on the
// terrain; the point itself when the sphere there is clear of it (or off the grid). The map
// form uses the current map's grid.
MathVec3 GmCamTerrainClearance(const MathVec3& point, float radius);
MathVec3 GmCamTerrainClearanceOn(const GmCamTerrainGrid& grid, const MathVec3& point, float radius);

// How far a sphere (centre, radius) moves along the unit `direction` before it touches the
// triangle, or `limit` when it does not within limit.
float GmCamSweepSphere(const MathVec3& centre, float radius, const MathVec3& direction, float limit,
                       const MathVec3 triangle[3]);
