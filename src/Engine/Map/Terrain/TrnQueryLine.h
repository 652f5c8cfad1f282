// Terrain queries along a line and at a vertex, for the map front end: the ground's profile
// under a segment, over the full-resolution heights (each cell cut into two triangles along
// its north-east to south-west diagonal, as the altitude query cuts it), and the light byte
// of a vertex. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

struct TrnTerrain;

// Appends to points the ground under the part of the segment from..to that lies over the
// terrain: its two ends and every point where it crosses a cell edge or a cell's diagonal,
// in order from `from`, each (x, y, altitude). Returns the number appended: 0 when the
// segment misses the terrain. Fatal: a null terrain or array.
uint32_t TrnLineQuery(TrnTerrain* terrain, const MathVec2& from, const MathVec2& to, Array<MathVec3>* points);
// The light byte of vertex coord (0-255); coordinates past the terrain read its last vertex.
uint32_t TrnQueryLight(TrnTerrain* terrain, const uint32_t coord[2]);
