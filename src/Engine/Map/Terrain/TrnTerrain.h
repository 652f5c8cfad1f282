// The terrain of a map: a height field on a 96-unit vertex grid over the map rectangle, cut
// into chunks of 32 x 32 cells. Made flat for a map without terrain data or from its
// Terrain chunk (bloated from the stored form first), queried by the map front end, the
// zones and the path build, destroyed with the map. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTask.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

struct MsProgress;

// --- Creation and the Terrain chunk --------------------------------------------------------

// Cell dims for a map rectangle: round(extent / 96), 0 made 64, raised to a multiple of 32;
// the rectangle keeps its north-west corner. False (logged) when a side passes 4096 cells:
// the rectangle comes from the map file. Fatal: an inverted rectangle ("mapRect.x1 -
// mapRect.x0 >= 0").
bool TrnAdjustDims(const MathRect* mapRect, uint32_t dims[2], MathRect* terrainRect);
// True when a Terrain chunk can cover the map rectangle: finite, not inverted, and its
// rounded sides hold at most TRN_MAX_VERTICES vertices. Only the vertex count limits an
// imported terrain, so a long, narrow map (8192 x 32 cells) fits; a created one is also
// held to 4096 cells a side (TrnAdjustDims).
bool TrnImportFits(const MathRect* mapRect);
// The flat terrain of a map without terrain data: heights -100, tile 0 of one tile type,
// light from the default lighting, empty shadows. Null when TrnAdjustDims refuses the
// rectangle.
TrnTerrain* TrnCreate(const MathRect* mapRect, uint32_t flags);
// From a Bloated Terrain chunk; null when the chunk cannot be used ("Terrain: Failed to
// import data." logged), with nothing of it left allocated. deps: the chunk's dependency
// names, packed terminated strings ended by an empty one; with flags bit 0x8 the first is
// the specular texture, the rest are the terrain texture files. Fatal: no bytes
// ("bloatDataLength"), no data, names or progress.
TrnTerrain* TrnImport(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps,
                      MsProgress* progress);
TrnTerrain* TrnImportData(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data,
                          const char16_t* deps, MsProgress* progress);
// Stripped to Bloated, appended to out: heights decoded, shadows checked and coded again,
// the light layer computed. False (out holds a partial append) when the chunk is invalid or
// does not fit the map rectangle. Fatal: bytes without data, no output ("buffer").
bool TrnBloat(MapBloatState* state, uint32_t bytes, const void* data, MsProgress* progress, Array<uint8_t>* out);
// Fatal: null ("terrain").
void TrnDestroy(TrnTerrain* terrain);

// --- Queries -------------------------------------------------------------------------------

enum TrnElement : uint32_t { TRN_ELEMENT_CHUNK = 0, TRN_ELEMENT_CELL = 1, MAP_ELEMENTS = 2 };
// {3072, 3072} for a chunk, {96, 96} for a cell; fatal for another element.
void TrnQueryElementSize(MathVec2* size, uint32_t element);
// {0, 0, dims.x + 1, dims.y + 1}.
void TrnQueryVertexRect(TrnSampleRect* rect, const TrnTerrain* terrain);
// A world rectangle snapped to the nearest vertex (size kept), clipped to the terrain, as a
// vertex rectangle; with alignment a > 1 widened to multiples of a and limited to dims.
// Counts: the snapped size in vertices before clipping. 1 when the result is not empty.
// Fatal: a null terrain or out rectangle, an inverted world rectangle, an alignment that
// is not a power of two ("MathBitCount(alignment) == 1").
uint32_t TrnQueryWorldToVertexRect(const TrnTerrain* terrain, const MathRect& worldRect, uint32_t alignment,
                                   TrnSampleRect* vertexRect, uint32_t centreVertex[2], uint32_t vertexCounts[2]);
// The nearest vertex; 0 when the point lies more than half a cell off the terrain.
uint32_t TrnQueryPointToVertex(const TrnTerrain* terrain, const MathVec2& point, uint32_t coord[2]);
// 1 when the chunk's light map is wholly dark at the point; 0 while chunks have no light map.
uint32_t TrnQueryPointIsDark(const TrnTerrain* terrain, const MathVec2& point);
void TrnToggleDebugModel(TrnTerrain* terrain);
// A new reference (the caller closes it) to the light map of the chunk holding cell coord,
// null while it has none; *level (may be null) the chunk's texture level, 0 without a chunk.
// Fatal: a null or non-client terrain, a cell past dims.
HGrTexture TrnLightMapGet(const TrnTerrain* terrainPtr, const uint32_t coord[2], int32_t* level);

// Unit ground normals facing the sky (z negative) from the full-resolution heights. Points
// off the terrain read its nearest cell. A circle of radius 96 or more averages the vertex
// normals under it, weighted 1 - d^2 / r^2; where none weighs in, {0, 0, -1}.
// Fatal: a null or non-client terrain, a negative radius ("circle.radius >= 0").
void TrnQueryNormalAtPoint(const TrnTerrain* terrainPtr, const MathVec2& point, MathVec3* normal);
void TrnQueryNormalInCircle(const TrnTerrain* terrainPtr, const MathCircle& circle, MathVec3* normal);

// --- Chunk data --------------------------------------------------------------------------

// How badly two triangles over the box's corners approximate the heights inside it: 4 x the
// root of the summed squared distances of its (s + 1)^2 vertices, over (s + 1)^2, at most
// 255. origin: the box's north-west vertex in terrain vertices; s cells, worldSize units.
uint8_t TrnNodeError(TrnTerrain* terrain, const uint32_t origin[2], uint32_t s, float worldSize);
// Fills the chunk's 341 error bytes in box order. Fatal: no chunk there ("chunk").
void TrnChunkComputeErrors(TrnTerrain* terrain, const uint32_t coord[2]);

// --- Light ---------------------------------------------------------------------------------

// The light byte of every vertex from the heights and a light direction in the x-z plane
// ("lightDir.y == 0"): 255 (1 - (1 - n.L)^4) with n the vertex's averaged normal.
// Build: heights in tile order in, dims.x x dims.y bytes in tile order appended.
void TrnIntensityBuild(const uint32_t dims[2], const MathVec3& lightDir, const float* heights, Array<uint8_t>* out);
// Row-major heights in, row-major bytes out.
void TrnIntensityMap(const uint32_t dims[2], const MathVec3& lightDir, const float* heights, uint8_t* out);
// Recomputes the light layer for a vertex rectangle (within dims + 1) from the heights, with
// the texturing state's light direction.
void TrnIntensityUpdateRect(TrnTerrain* terrain, const TrnSampleRect& rect);
// The unit vector (c - b) x (a - b).
MathVec3* TrnTriangleNormal(MathVec3* out, const MathVec3& a, const MathVec3& b, const MathVec3& c);

// --- The record ----------------------------------------------------------------------------

constexpr uint32_t TERRAIN_TYPE_CLIENT = 0;
constexpr float TRN_XY_DIST = 96.0f;      // world units between vertices
constexpr uint32_t TRN_CHUNK_CELLS = 32;  // cells per chunk side
constexpr float TRN_CHUNK_WORLD = TRN_XY_DIST * TRN_CHUNK_CELLS;
constexpr uint32_t TRN_MAX_DIMS = 4096;          // cells per side
constexpr uint64_t TRN_MAX_VERTICES = 0x1000000;  // dims.x x dims.y of an imported terrain
constexpr float TRN_FLAT_HEIGHT = -100.0f;
// Terrain flag bits (the map's terrain flag word).
constexpr uint32_t TRN_FLAG_CLAMP_ZERO = 0x1;        // ground-plane fallback of the line queries
constexpr uint32_t TRN_FLAG_SPECULAR_PATH = 0x8;     // the first dependency is the specular texture
constexpr uint32_t TRN_FLAG_MATERIAL_VARIANT = 0x20;  // the texturing state's mode 1


// What the map front end sets on its terrain (TrnFrame.h).
struct TrnFrontState {
    uint32_t budget;       // 0 to 2
    uint32_t stopped;      // 1 while updates are off
    uint32_t displayMode;  // 1 shows the overlay texture
    HHandle overlay;       // the path-map overlay texture, or null
};
void TrnFrontRelease(TrnFrontState* state);

struct TrnTerrain {
    uint32_t type;
    uint32_t dims[2];       // cells
    uint32_t chunkDims[2];  // dims / 32
    uint32_t flags;
    MathRect rect;  // world
    CTrnMapMgr mapMgr;
    uint32_t debug;  // the debug-model word
    TrnChunkMgr chunkMgr;
    TrnTaskSet tasks;
    CTrnTex tex;
    CTrnUpdate update;
    uint32_t texQuality;  // the texture quality preference it last applied
    TrnFrontState front;
};
