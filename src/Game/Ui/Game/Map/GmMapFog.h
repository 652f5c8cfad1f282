// The world map's exploration fog: the explored grid of the character turned into the alpha
// of the satellite layer's DXT3 blocks and into the explored fraction at the vertices of a
// detail chunk's fog geoset. A point's fraction is the share of explored cells among the four
// that meet at the nearest cell corner, so the explored land's edge is soft over one cell.
// One explored cell is 32 map pixels and one DXT block (4 x 4 satellite texels) wide.
// Game thread, except the pure block and vertex functions (any thread).
#pragma once

#include <cstdint>

#include "Engine/Gr/GrGeoset.h"

class BitArray;

constexpr uint32_t GM_MAP_FOG_CHUNK_CELLS = 16;  // explored cells along a chunk's side
constexpr uint32_t GM_MAP_FOG_VERTEX_FLOATS = 7;  // x, y, z, u, v, fraction, fraction
constexpr uint32_t GM_MAP_FOG_VERTICES = GM_MAP_FOG_CHUNK_CELLS * GM_MAP_FOG_CHUNK_CELLS * 4;
constexpr uint32_t GM_MAP_FOG_INDICES = GM_MAP_FOG_CHUNK_CELLS * GM_MAP_FOG_CHUNK_CELLS * 6;
constexpr uint32_t GM_MAP_FOG_VERTEX_FORMAT = 0x301;
constexpr uint32_t GM_MAP_FOG_GEOSET_FLAGS = 3;
constexpr uint32_t GM_MAP_DXT_BLOCK_SIZE = 4;
constexpr uint32_t GM_MAP_DXT3_BLOCK_BYTES = 16;  // 8 bytes of explicit alpha, then colour

// The explored grid as the fog reads it: cells {width, height}, one bit per cell, row after
// row. An empty grid (no bits, or width 0) means nothing explored.
struct GmMapFogGrid {
    const BitArray* bits;
    uint32_t width;
    uint32_t height;
};

// The character's explored grid for a satellite area `satelliteTexelsX` texels wide. A grid
// that is missing, or whose width does not match the area (4 texels a cell), is logged and
// given as empty: the view can be made before the grid of its world arrives.
GmMapFogGrid GmMapFogGetGrid(uint32_t satelliteTexelsX);

// The 3 x 3 neighbourhood of cell (x, y): bit 3 r + c is set when cell (x - 1 + c, y - 1 + r)
// lies in the grid and is explored. x and y may be anything.
uint32_t GmMapViewExploredNeighbours(const GmMapFogGrid& grid, int64_t x, int64_t y);
// The explored fractions at a cell's corners (top-left, top-right, bottom-left,
// bottom-right), multiples of 0.25.
void GmMapFogCorners(uint32_t mask, float corners[4]);
// The 64-bit explicit alpha field of a cell's DXT3 block: 4 bits a texel, texel (r, c) at
// bit 4 (4 r + c); 0 for mask 0.
uint64_t GmMapFogAlphaBlock(uint32_t mask);
// Writes the alpha halves of the DXT3 blocks of an image `blocksX` x `blocksY` blocks whose
// first block is cell (cellX, cellY); the colour halves are left alone.
void GmMapFogFillAlpha(uint8_t* blocks, uint32_t blocksX, uint32_t blocksY, uint32_t cellX, uint32_t cellY,
                       const GmMapFogGrid& grid);
// The texel rectangle a reveal writes in one satellite tile: rect (x0, y0, x1, y1, texels of
// the whole area; x0 and y0 are aligned down to blocks first) met with tile (column, row) of
// size S (a multiple of 4), its width and height rounded up to blocks and moved back inside the area
// (areaX x areaY texels). False when they do not meet. out: x0, y0, width, height.
bool GmMapFogRevealRect(const uint32_t rect[4], uint32_t column, uint32_t row, uint32_t S, uint32_t areaX,
                        uint32_t areaY, uint32_t out[4]);
// The fog vertices and indices of a chunk's 16 x 16 cells over the chunk rectangle (left,
// bottom, right, top in map pixels; y is stored negated), first cell (firstX, firstY).
void GmMapFogVertices(float* vertices, uint16_t* indices, const float rect[4], uint32_t firstX, uint32_t firstY,
                      const GmMapFogGrid& grid);
// The same as a geoset (vertex format 0x301, geoset flags 3); the caller releases it.
HGrGeoset GmMapViewBuildFog(const float rect[4], const GmMapFogGrid& grid, uint32_t firstX, uint32_t firstY);

// What a reveal of the map-pixel rectangle `area` rewrites: the chunks whose fog geosets are
// rebuilt (first column, first row, end column, end row; 128 pixels of margin, negative starts
// from 0) and the satellite texels (x0, y0, x1, y1; 16 texels of margin, texelPixels map
// pixels a texel), both still to be clipped to the world by the caller.
void GmMapFogRevealRanges(const float area[4], float texelPixels, uint32_t chunks[4], uint32_t texels[4]);
