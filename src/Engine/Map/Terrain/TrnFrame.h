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
// Of the triangles under a circle or a quadrilateral: a geoset (null when there are none),
// its checksum and whether it changed since the checksum given. None yet: the terrain's
// triangles under a shape come with its triangulation.
void TrnQueryGeosetCircle(TrnTerrain* terrain, const MathCircle& circle, HGrGeoset* geoset, uint32_t* checksum,
                          uint32_t* changed);
void TrnQueryGeosetQuad(TrnTerrain* terrain, const MathVec2 corners[4], HGrGeoset* geoset, uint32_t* checksum,
                        uint32_t* changed);
