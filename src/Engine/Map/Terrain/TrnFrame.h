// The terrain as the map front end and the map's per-frame update call it: altitude, ray
// and line queries, the tile under a point, the update budget and scales, the path-map
// overlay, the light colours, the per-frame update and the chunk models to draw. The
// per-frame update keeps the chunks around the camera built, decimated and triangulated.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct TrnTerrain;

// The highest point (smallest z) of the ground inside a horizontal circle, from the
// full-resolution heights, and the averaged unit normal of the triangles met (either out
// pointer may be null). 1 when the circle meets the ground; a terrain made with the
// sea-level flag answers 0 (normal {0, 0, -1}, result 1) where the ground lies below it.
// Off the terrain: altitude 0, result 0. A radius below 1 counts as 1. Fatal: a null
// terrain ("terrain"), a negative radius ("circle.radius >= 0").
int TrnQueryAltitude(TrnTerrain* terrain, const MathCircle& circle, float* altitude, MathVec3* normal);
// The same over the meshes as drawn; chunks not yet triangulated run terrain tasks first.
int TrnQueryAltitudeLod(TrnTerrain* terrainPtr, const MathCircle& circle, float* altitude);
// Where the ground first meets a ray (direction of unit length) within *distance, which is
// held to 40000 and on a hit becomes the distance to it; or the segment start-end, *t the
// hit's parameter along it (0 without a hit). Over the full-resolution heights; a ray from
// below finds nothing. With the sea-level flag, z = 0 inside the map rectangle counts as
// ground too and the nearer hit wins. 1 on a hit. Fatal: a null terrain ("terrain").
int TrnQueryIntersectRay(TrnTerrain* terrain, const MathVec3& start, const MathVec3& direction, float* distance);
int TrnQueryIntersectSegment(TrnTerrain* terrain, const MathVec3& start, const MathVec3& end, float* t);
// The sample under a position (the nearest vertex); 0 off the terrain.
int TrnQueryTileCoord(TrnTerrain* terrain, const MathVec2& position, uint32_t coord[2]);

// Budget index 0 (normal) to 2; updates on or off; process-wide window and level-of-detail
// multipliers of the detail mode (the level-of-detail one also when no terrain exists).
void TrnSetBudget(TrnTerrain* terrain, uint32_t index);
uint32_t TrnGetBudget(const TrnTerrain* terrain);
void TrnEnableUpdate(TrnTerrain* terrain, uint32_t enable);
void TrnSetWindowScale(float scale);
float TrnGetWindowScale();
void TrnSetLodScale(TrnTerrain* terrain, float scale);
float TrnGetLodScale();
// The overlay texture (a second handle is kept; null takes it away) and the display mode
// (1 shows the overlay).
void TrnSetOverlayTexture(TrnTerrain* terrain, HHandle texture);
HHandle TrnGetOverlayTexture(const TrnTerrain* terrain);
void TrnSetDisplayMode(TrnTerrain* terrain, uint32_t mode);
uint32_t TrnGetDisplayMode(const TrnTerrain* terrain);

void TrnSetLightColours(TrnTerrain* terrain, uint32_t lightColour, float lightIntensity, uint32_t dualColour,
                        float dualIntensity, const MathVec3& sunDirection);
void TrnUpdateFrame(TrnTerrain* terrain, const MathVec3& eye, const MathVec3& target, uint32_t runTasks);
// View 0 the main pass, 1 the reflection.
void TrnGetChunkModels(TrnTerrain* terrain, uint32_t view, Array<HGrModel>* models);
// The terrain triangles a circle or a convex quadrilateral (corners clockwise) touches, as
// the chunks are drawn (whole full-resolution cells where a chunk has no geometry), within
// the chunks the update keeps: a geoset of their vertices (position only, an index per
// vertex), its digest, and changed 1 when a new geoset replaced the caller's (closed). With
// the caller's digest the geoset stays and changed is 0. No triangles (radius 0 among them):
// geoset closed and null, digest 0, changed 1. Past 16383 vertices the first 5461 triangles
// are kept (logged once). Game thread, not reentrant. Fatal: a null or non-client terrain.
void TrnQueryTrianglesInCircle(TrnTerrain* terrainPtr, const MathCircle& circle, HGrGeoset* geoset, uint32_t* digest,
                               uint32_t* changed);
void TrnQueryTrianglesInQuad(TrnTerrain* terrainPtr, const MathVec2 quad[4], HGrGeoset* geoset, uint32_t* digest,
                             uint32_t* changed);
// Frees the triangle buffer the queries share (the terrain module's shutdown).
void TrnQueryGeoShutdown();
// A MemAlloc block of count 16-bit indices 0, 1, 2, ... (room for an even count). Fatal: 0
// ("count") or 16384 and more ("count < 16 * 1024").
uint16_t* TrnQueryIndexList(uint32_t count);
