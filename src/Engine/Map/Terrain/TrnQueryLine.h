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

// The line from..to draped over the terrain as drawn, appended to lineVertices: the start (at
// the terrain's altitude), a point wherever the line enters another triangle of a chunk's
// mesh, and the end, points closer than 0.1 in every coordinate merged. Chunks without
// geometry add nothing (their pending triangulation is finished first). 1 when the line
// meets the terrain. Whatever the result, an array left with fewer than two vertices is set
// to {from, 0} and {to, 0}. Game thread, not reentrant. Fatal: a null or non-client terrain,
// no array.
uint32_t TrnQueryLineVertices(TrnTerrain* terrainPtr, const MathVec2& from, const MathVec2& to,
                              Array<MathVec3>* lineVertices);
// Frees the raw polyline the draping keeps (the terrain module's shutdown).
void TrnQueryLineShutdown();
