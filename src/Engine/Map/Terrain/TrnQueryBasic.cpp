// Coordinates of the terrain: element sizes, vertex rectangles, nearest vertices and the
// darkness test. Read-only over the terrain.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

void TrnQueryElementSize(MathVec2* size, uint32_t element) {
    switch (element) {
        case TRN_ELEMENT_CHUNK: *size = {TRN_CHUNK_WORLD, TRN_CHUNK_WORLD}; break;
        case TRN_ELEMENT_CELL: *size = {TRN_XY_DIST, TRN_XY_DIST}; break;
        default: FATAL_SWITCH(element);
    }
}

void TrnQueryVertexRect(TrnSampleRect* rect, const TrnTerrain* terrain) {
    *rect = {0, 0, terrain->dims[0] + 1, terrain->dims[1] + 1};
}

uint32_t TrnQueryWorldToVertexRect(const TrnTerrain* terrain, const MathRect& worldRect, uint32_t alignment,
                                   TrnSampleRect* vertexRect, uint32_t centreVertex[2], uint32_t vertexCounts[2]) {
    ASSERT(terrain);
    ASSERT(vertexRect);
    ASSERT(worldRect.x1 >= worldRect.x0);
    ASSERT(worldRect.y1 >= worldRect.y0);
    ASSERT_TEXT(alignment && MathIsPow2(alignment), "MathBitCount(alignment) == 1");
    const MathRect& map = terrain->rect;
    const float hx = (worldRect.x1 - worldRect.x0) / 2, hy = (worldRect.y1 - worldRect.y0) / 2;
    const float cx = (float)MathRoundToInt((worldRect.x0 + hx) / TRN_XY_DIST) * TRN_XY_DIST;
    const float cy = (float)MathRoundToInt((worldRect.y0 + hy) / TRN_XY_DIST) * TRN_XY_DIST;
    if (vertexCounts) {
        vertexCounts[0] =
            (uint32_t)(MathRoundToInt((cx + hx) / TRN_XY_DIST) - MathRoundToInt((cx - hx) / TRN_XY_DIST) + 1);
        vertexCounts[1] =
            (uint32_t)(MathRoundToInt((cy + hy) / TRN_XY_DIST) - MathRoundToInt((cy - hy) / TRN_XY_DIST) + 1);
    }
    const float left = std::max(cx - hx, map.x0), right = std::min(cx + hx, map.x1);
    const float bottom = std::max(cy - hy, map.y0), top = std::min(cy + hy, map.y1);
    // A rectangle wholly off the terrain clips to an inverted one: it stays empty.
    if (right < left || top < bottom) {
        *vertexRect = {0, 0, 0, 0};
    } else {
        *vertexRect = {MathRoundToUnsigned((left - map.x0) / TRN_XY_DIST),
                       MathRoundToUnsigned((map.y1 - top) / TRN_XY_DIST),
                       MathRoundToUnsigned((right - map.x0) / TRN_XY_DIST) + 1,
                       MathRoundToUnsigned((map.y1 - bottom) / TRN_XY_DIST) + 1};
    }
    if (alignment > 1) {
        const uint32_t mask = alignment - 1;
        vertexRect->x0 &= ~mask;
        vertexRect->y0 &= ~mask;
        vertexRect->x1 = std::min((vertexRect->x1 + mask) & ~mask, terrain->dims[0]);
        vertexRect->y1 = std::min((vertexRect->y1 + mask) & ~mask, terrain->dims[1]);
    }
    if (centreVertex) {
        centreVertex[0] = (uint32_t)MathRoundToInt((cx - map.x0) / TRN_XY_DIST);
        centreVertex[1] = (uint32_t)MathRoundToInt((map.y1 - cy) / TRN_XY_DIST);
    }
    return vertexRect->x0 < vertexRect->x1 && vertexRect->y0 < vertexRect->y1;
}

uint32_t TrnQueryPointToVertex(const TrnTerrain* terrain, const MathVec2& point, uint32_t coord[2]) {
    ASSERT_TEXT(coord, "coord");
    const float dx = point.x - terrain->rect.x0, dy = terrain->rect.y1 - point.y;
    const float half = TRN_XY_DIST / 2;
    const float cellsX = (float)(terrain->chunkDims[0] * TRN_CHUNK_CELLS);
    const float cellsY = (float)(terrain->chunkDims[1] * TRN_CHUNK_CELLS);
    // Exactly half a cell west or north rounds away from zero to vertex -1: refused too.
    if (!(dx > -half && dy > -half && dx < TRN_XY_DIST * cellsX + half && dy < TRN_XY_DIST * cellsY + half)) return 0;
    coord[0] = (uint32_t)MathRoundToInt(dx / TRN_XY_DIST);
    coord[1] = (uint32_t)MathRoundToInt(dy / TRN_XY_DIST);
    return 1;
}

uint32_t TrnQueryPointIsDark(const TrnTerrain* terrain, const MathVec2& point) {
    const MathRect& map = terrain->rect;
    // East and south edges are outside: a point on them would name a chunk past the grid.
    if (!(point.x >= map.x0 && point.x < map.x1 && point.y > map.y0 && point.y <= map.y1)) return 0;
    if (!terrain->chunkDims[0] || !terrain->chunkDims[1]) return 0;
    const float scale = 1.0f / TRN_CHUNK_WORLD;
    const uint32_t coord[2] = {std::min(MathFloorToUnsigned((point.x - map.x0) * scale), terrain->chunkDims[0] - 1),
                               std::min(MathFloorToUnsigned((map.y1 - point.y) * scale), terrain->chunkDims[1] - 1)};
    const uint32_t cell[2] = {coord[0] * TRN_CHUNK_CELLS, coord[1] * TRN_CHUNK_CELLS};
    int32_t texLevel = 0;
    // Until a chunk's texture task has made its light map it is never dark.
    HGrTexture lightMap = TrnLightMapGet(terrain, cell, &texLevel);
    if (!lightMap) return 0;
    const float u = (point.x - map.x0) * scale - (float)coord[0], v = (map.y1 - point.y) * scale - (float)coord[1];
    // The 64 x 64 texel level of the finer light maps, the first of the others.
    const uint32_t level = texLevel < 2 ? (uint32_t)(2 - std::max(texLevel, 0)) : 0;
    const uint32_t alpha = GrTextureSampleAlpha(lightMap, u, v, level);
    HandleClose(HandleOf(lightMap));
    // The alpha is 255 less the light: 255 is ground in full shadow.
    return alpha == 255 ? 1 : 0;
}

void TrnToggleDebugModel(TrnTerrain* terrain) { terrain->debug = terrain->debug ? 0 : 1; }
