// What the game asks of the current map about the ground and what stands on it: altitudes
// (clamped to the map), rays and line tests, the ground's surface class and the terrain's
// sample iterators. Game thread; a current map is needed unless said otherwise.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/Terrain/TrnSampleMap.h"

// v within [lo, hi]; a v that is no number gives lo.
inline float MapClampCoord(float v, float lo, float hi) { return v <= hi ? (v >= lo ? v : lo) : (v > hi ? hi : lo); }

// The altitude (a z value: the world's up is -z) at the position within radius, and the
// ground normal when asked. A position off the map is logged (at most one line a second)
// and moved inside it. On a prop plane the higher of the terrain and that prop layer
// answers. 0 when nothing was found (*altitude 0), as without a current map.
int MapQueryAltitude(const MapPoint& position, float radius, float* altitude, MathVec3* normal);
// The terrain's altitude at (x, y) within radius, off-map positions clamped and logged like
// MapQueryAltitude; 0 when the terrain has none there or no map is current.
float MapGetTerrainAltitude(const MathVec2& point, float radius);
// The nearest prop or terrain hit along the ray within 25000 units: *hit and the path plane
// hit (0 the terrain); 0 with *hit = (0, 0, 0) when nothing is hit.
int MapIntersectRay(const MathVec3& start, const MathVec3& direction, MathVec3* hit, uint32_t* plane);
int MapIntersectTerrain(const MathVec3& start, const MathVec3& direction, float* distance);
// The ground class under a position: on a prop plane from its model's file flags (0x100:
// 28, 0x10: 40, 0x80: 12, else 0); on the terrain the tile's surface value masked with 0x3C,
// 0 made 4; 0 off the terrain.
uint32_t MapGetSurfaceType(const MapPoint& position);
// Blocked by the sight data, or (flag 0x10) by the terrain nearer than the sight's blocker;
// *distance is where. Equal end points: 0.
int MapLineTest(const float p[3], const float q[3], uint32_t flags, float* distance, float maxDistance);
// The terrain's sample rectangle {0, 0, dims + 1} (empty for a map without terrain) and
// iterators over its samples.
void MapGetVertexRect(TrnSampleRect* rect);
void MapGetTerrainHeightIter(TrnSampleIter<float>* iter, const TrnSampleRect& rect);
void MapGetTerrainTileIter(TrnSampleIter<uint8_t>* iter, const TrnSampleRect& rect);
// Enables or disables the walkable plane of a prop's layer; unknown props do nothing.
void MapSetPropPlaneEnabled(uint32_t propId, uint32_t layer, uint32_t enabled);
// The terrain's profile under the segment from..to: points (x, y, altitude) where it
// crosses the terrain's cell lines, both ends included, in order from `from`. 0 (no
// points) when the segment lies wholly off the terrain.
uint32_t MapQueryTerrainLine(const MathVec2& from, const MathVec2& to, Array<MathVec3>* points);
// The ground's unit normal under a position, averaged within radius; (0, 0, -1) on a prop
// plane.
void MapQueryTerrainGeometry(const MapPoint& position, float radius, MathVec3* normal);
// A world rectangle as the terrain's vertex rectangle (TrnQueryWorldToVertexRect): 1 when
// it is not empty. Fatal: no vertex rectangle ("vertexRect").
uint32_t MapQueryVertices(const MathRect& worldRect, uint32_t alignment, TrnSampleRect* vertexRect,
                          uint32_t centreVertex[2], uint32_t vertexCounts[2]);
// The terrain's light byte (0-255) at a vertex; coordinates past the terrain read its edge.
uint32_t MapGetTerrainLight(const uint32_t coord[2]);
// A new reference (the caller closes it) to the light map of the terrain chunk holding tile
// coord {column from the map's west edge, row from its north edge}; null while that chunk
// has none, off the terrain and without a current map.
HGrTexture MapGetLightMap(const uint32_t coord[2]);
