// What the terrain update builds for a chunk: its full-detail quads with normals and
// texture layers, the vertex grid of the chunk it is focused on (numbered as the triangle
// table numbers them), and the chunk's peak field and height range. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnBox.h"

struct TrnTerrain;
struct TrnChunk;
struct TrnTexCells;

constexpr uint32_t TRN_QUAD_VERTEX_FLOATS = 14;
constexpr uint32_t TRN_QUAD_FLOATS = 4 * TRN_QUAD_VERTEX_FLOATS;
constexpr uint32_t TRN_GRID_RECORD_FLOATS = 8;  // x, y, height, normal, u, v
constexpr uint32_t TRN_CHUNK_QUADS = 1024;

struct TrnGeoState {
    float* quads;      // TRN_CHUNK_QUADS quads, replaced on every build
    float* focusGrid;  // TRN_GRID_POINTS records
    bool focusValid;
    uint32_t focusCoord[2];
    uint8_t cornerOrder[TRN_CHUNK_QUADS];  // the prepared chunk's corner order per cell
};

void TrnGeoInit(TrnGeoState* state);
void TrnGeoFree(TrnGeoState* state);
// cells: the texture layers' chooser, or null to leave the layer coordinates at 0.
// The cell's forced quadrant from the cell layer (2 bits a cell); 0: a random one.
struct CTrnMapMgr;
uint32_t TrnGeoForcedQuadrant(const CTrnMapMgr& mgr, uint32_t x, uint32_t y);
void TrnGeoBuildQuads(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2], TrnTexCells* cells);
void TrnGeoUpdateGrid(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2]);
// Fatal: no chunk there ("chunk").
TrnChunk* TrnGeoBuildPeaks(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2]);
// ((h(x+1) - h(x-1)) / 96, (h(y-1) - h(y+1)) / 96, -2), a neighbour off the terrain
// replaced by the vertex itself.
void TrnGeoNormal(TrnTerrain* terrain, const uint32_t vertex[2], MathVec3* normal);
