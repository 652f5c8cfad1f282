/*
 * Turns the height and tile samples of one chunk into the data it is drawn and refined from. The
 * quad build orders each cell's corners by tile type, writes positions and texture layers, then
 * adds normals computed once per vertex. The focus grid holds the same vertices in the triangle
 * table's numbering and is refilled only when the focus moves to another chunk. The peak build
 * works from the smallest boxes up to the whole chunk and stores its result in the chunk itself.
 * TrnGeoInit must come before the other calls that use the state.
 */
#include "Engine/Map/Terrain/TrnGeo.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnTexAtlas.h"

namespace {

constexpr uint32_t SIDE = TRN_GRID_SIDE;  // 33

uint8_t TileTypeOf(const CTrnMapMgr& mgr, uint32_t tile) {
    // A tile number past the type table counts as type 0.
    return tile < mgr.tileTypes.Count() ? mgr.tileTypes[tile] : 0;
}

// The corners of each cell ordered so that corners of one tile type are adjacent: by type,
// corner order kept among equals.
void PrepareCornerOrder(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2]) {
    CTrnMapMgr& mgr = terrain->mapMgr;
    for (uint32_t j = 0; j < TRN_CHUNK_CELLS; ++j)
        for (uint32_t i = 0; i < TRN_CHUNK_CELLS; ++i) {
            uint32_t x = TRN_CHUNK_CELLS * coord[0] + i, y = TRN_CHUNK_CELLS * coord[1] + j;
            uint8_t types[4] = {TileTypeOf(mgr, mgr.tiles.At(x, y)), TileTypeOf(mgr, mgr.tiles.At(x + 1, y)),
                                TileTypeOf(mgr, mgr.tiles.At(x, y + 1)), TileTypeOf(mgr, mgr.tiles.At(x + 1, y + 1))};
            uint32_t order[4] = {0, 1, 2, 3};
            // Types {2, 0, 2, 1} give the order 1, 3, 0, 2, packed below two bits each with the
            // first in the lowest bits: 1 + 12 + 0 + 128 = 141. A stable sort keeps corner 0
            // before corner 2.
            std::stable_sort(order, order + 4, [&](uint32_t a, uint32_t b) { return types[a] < types[b]; });
            state->cornerOrder[j * TRN_CHUNK_CELLS + i] =
                (uint8_t)(order[0] | order[1] << 2 | order[2] << 4 | order[3] << 6);
        }
}

// The normals of the chunk's 33 x 33 vertices, row by row.
void ChunkNormals(TrnTerrain* terrain, const uint32_t coord[2], MathVec3* normals) {
    for (uint32_t j = 0; j < SIDE; ++j)
        for (uint32_t i = 0; i < SIDE; ++i) {
            // Row and column 32 are the first ones of the next chunk, so neighbouring chunks get
            // equal normals along their shared edge.
            const uint32_t v[2] = {TRN_CHUNK_CELLS * coord[0] + i, TRN_CHUNK_CELLS * coord[1] + j};
            TrnGeoNormal(terrain, v, &normals[j * SIDE + i]);
        }
}

void ChunkCheck(const TrnTerrain* terrain, const uint32_t coord[2]) {
    ASSERT_TEXT(coord[0] < terrain->chunkDims[0], "coord.x < m_gridDims.x");
    ASSERT_TEXT(coord[1] < terrain->chunkDims[1], "coord.y < m_gridDims.y");
}

}  // namespace

void TrnGeoInit(TrnGeoState* state) {
    state->quads = nullptr;
    state->focusGrid = (float*)MEM_ALLOC(TRN_GRID_POINTS * TRN_GRID_RECORD_FLOATS * sizeof(float));
    std::memset(state->focusGrid, 0, TRN_GRID_POINTS * TRN_GRID_RECORD_FLOATS * sizeof(float));
    state->focusValid = false;
    state->focusCoord[0] = state->focusCoord[1] = 0;
    std::memset(state->cornerOrder, 0, sizeof(state->cornerOrder));
}

void TrnGeoFree(TrnGeoState* state) {
    MemFree(state->quads);
    MemFree(state->focusGrid);
    // Cleared against a second free; the grid needs TrnGeoInit again before it can be filled.
    state->quads = state->focusGrid = nullptr;
}

void TrnGeoNormal(TrnTerrain* terrain, const uint32_t vertex[2], MathVec3* normal) {
    TrnSampleMap<float>& h = terrain->mapMgr.heights;
    const uint32_t x = vertex[0], y = vertex[1];
    // Central differences over two cells, scaled by 2, so the result is not of unit length. With
    // east -10, west 38 and no slope along y it is {-0.5, 0, -2}. North minus south, because world
    // y falls as the row number grows. At the border the vertex's own height stands in for the
    // neighbour, which halves an even slope there.
    const float self = h.At(x, y);
    const float east = x + 1 > terrain->dims[0] ? self : h.At(x + 1, y);
    const float west = x == 0 ? self : h.At(x - 1, y);
    const float north = y == 0 ? self : h.At(x, y - 1);
    const float south = y + 1 > terrain->dims[1] ? self : h.At(x, y + 1);
    *normal = {(east - west) / TRN_XY_DIST, (north - south) / TRN_XY_DIST, -2.0f};
}

uint32_t TrnGeoForcedQuadrant(const CTrnMapMgr& mgr, uint32_t x, uint32_t y) {
    const uint32_t rowBytes = mgr.dims[0] / 4;
    // Four cells share a byte, the lowest bits first. In a map 64 cells wide, cell (6, 2) is byte
    // 2 * 16 + 1 = 33, bits 4 and 5. Cells past the layer's end read as 0.
    uint32_t index = y * rowBytes + x / 4;
    return index < mgr.cellMap.Count() ? (mgr.cellMap[index] >> (2 * (x % 4))) & 3 : 0;
}

void TrnGeoBuildQuads(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2], TrnTexCells* cells) {
    ChunkCheck(terrain, coord);
    // The previous chunk's quads go here, so pointers into them do not outlive the next build.
    MemFree(state->quads);
    const uint32_t floats = TRN_CHUNK_QUADS * TRN_QUAD_FLOATS;
    state->quads = (float*)MEM_ALLOC(floats * sizeof(float));
    // Floats 6 to 11 of a vertex are not written in this function; without a chooser they keep
    // this zero.
    std::memset(state->quads, 0, floats * sizeof(float));
    // Must precede the cell loop, which hands each cell's order to the layer chooser.
    PrepareCornerOrder(state, terrain, coord);
    if (cells) TrnTexSeedChunk(cells, coord);
    CTrnMapMgr& mgr = terrain->mapMgr;
    const float x0 = terrain->rect.x0, y1 = terrain->rect.y1;
    for (uint32_t j = 0; j < TRN_CHUNK_CELLS; ++j)
        for (uint32_t i = 0; i < TRN_CHUNK_CELLS; ++i) {
            float* quad = state->quads + (j * TRN_CHUNK_CELLS + i) * TRN_QUAD_FLOATS;
            const uint32_t vx = TRN_CHUNK_CELLS * coord[0] + i, vy = TRN_CHUNK_CELLS * coord[1] + j;
            const float x = x0 + TRN_XY_DIST * (float)vx, y = y1 - TRN_XY_DIST * (float)vy;
            // One cell is 1/32 of the chunk, so the last cell's far corner reaches exactly 1.
            const float u = (float)i * 0.03125f, v = (float)j * 0.03125f;
            uint32_t tiles[4];
            for (uint32_t k = 0; k < 4; ++k) {
                // Bit 0 of k steps east and bit 1 steps south, the same corner numbering that
                // PrepareCornerOrder packs.
                const uint32_t dx = k & 1, dy = k >> 1;
                float* vert = quad + k * TRN_QUAD_VERTEX_FLOATS;
                vert[0] = x + TRN_XY_DIST * (float)dx;
                vert[1] = y - TRN_XY_DIST * (float)dy;
                vert[2] = mgr.heights.At(vx + dx, vy + dy);
                vert[12] = u + 0.03125f * (float)dx;
                vert[13] = v + 0.03125f * (float)dy;
                tiles[k] = mgr.tiles.At(vx + dx, vy + dy);
            }
            if (cells) {
                uint32_t entries[TRN_CELL_LAYERS];
                TrnTexCellLayers(cells, tiles, state->cornerOrder[j * TRN_CHUNK_CELLS + i],
                                 TrnGeoForcedQuadrant(mgr, vx, vy), quad, TRN_QUAD_VERTEX_FLOATS, entries);
            }
        }
    // Each vertex's normal once, copied to the up to four quads that share it.
    MathVec3* normals = (MathVec3*)MEM_ALLOC(TRN_GRID_POINTS * sizeof(MathVec3));
    ChunkNormals(terrain, coord, normals);
    for (uint32_t q = 0; q < TRN_CHUNK_QUADS; ++q)
        for (uint32_t k = 0; k < 4; ++k) {
            // Quad 33 is cell (1, 1); its corner 3 reads normal (1 + 1) * 33 + 1 + 1 = 68, which
            // is vertex (2, 2).
            const MathVec3& n = normals[(q / TRN_CHUNK_CELLS + (k >> 1)) * SIDE + q % TRN_CHUNK_CELLS + (k & 1)];
            float* vert = state->quads + q * TRN_QUAD_FLOATS + k * TRN_QUAD_VERTEX_FLOATS;
            vert[3] = n.x;
            vert[4] = n.y;
            vert[5] = n.z;
        }
    MemFree(normals);
}

void TrnGeoUpdateGrid(TrnGeoState* state, TrnTerrain* terrain, const uint32_t coord[2]) {
    ChunkCheck(terrain, coord);
    // Only the coordinates are compared. After a height change within the focused chunk,
    // focusValid has to be false for the grid to be filled again.
    if (state->focusValid && state->focusCoord[0] == coord[0] && state->focusCoord[1] == coord[1]) return;
    const float x0 = terrain->rect.x0 + TRN_CHUNK_WORLD * (float)coord[0];
    const float top = terrain->rect.y1 - TRN_CHUNK_WORLD * (float)coord[1];
    for (uint32_t j = 0; j < SIDE; ++j)
        for (uint32_t i = 0; i < SIDE; ++i) {
            const uint32_t v[2] = {TRN_CHUNK_CELLS * coord[0] + i, TRN_CHUNK_CELLS * coord[1] + j};
            MathVec3 n;
            TrnGeoNormal(terrain, v, &n);
            // The samples are walked row by row, but each record lands at the number the triangle
            // table uses for that vertex.
            float* r = state->focusGrid + TrnGridVertexIndex[j * SIDE + i] * TRN_GRID_RECORD_FLOATS;
            r[0] = x0 + TRN_XY_DIST * (float)i;
            r[1] = top - TRN_XY_DIST * (float)j;
            r[2] = terrain->mapMgr.heights.At(v[0], v[1]);
            r[3] = n.x;
            r[4] = n.y;
            r[5] = n.z;
            r[6] = TrnTexCoordTable[i];
            r[7] = TrnTexCoordTable[j];
        }
    state->focusValid = true;
    state->focusCoord[0] = coord[0];
    state->focusCoord[1] = coord[1];
}

TrnChunk* TrnGeoBuildPeaks(TrnGeoState*, TrnTerrain* terrain, const uint32_t coord[2]) {
    TrnChunk* chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_TEXT(chunk, "chunk");
    TrnSampleMap<float>& h = terrain->mapMgr.heights;
    float peak[TRN_BOXES];
    float maxHeight = h.At(TRN_CHUNK_CELLS * coord[0], TRN_CHUNK_CELLS * coord[1]), minHeight = maxHeight;
    // Smaller heights are higher ground: a box's peak is its smallest height, the first met.
    for (uint32_t b = TRN_LEAF_BOX_FIRST; b < TRN_BOXES; ++b) {
        const uint32_t bx = TrnBoxTable.pos[b][0], by = TrnBoxTable.pos[b][1];
        bool first = true;
        // A leaf box spans 2 x 2 cells and so 3 x 3 vertices; vertices on its edges are looked at
        // by the neighbouring boxes too.
        for (uint32_t j = 0; j <= 2; ++j)
            for (uint32_t i = 0; i <= 2; ++i) {
                float z = h.At(TRN_CHUNK_CELLS * coord[0] + bx + i, TRN_CHUNK_CELLS * coord[1] + by + j);
                if (first || z < peak[b]) {
                    peak[b] = z;
                    chunk->m_peakField[b] = (uint16_t)TrnGridVertexIndex[(by + j) * SIDE + bx + i];
                    first = false;
                }
                maxHeight = std::max(maxHeight, z);
                minHeight = std::min(minHeight, z);
            }
    }
    // Boxes form a tree in which box b has the children 4b + 1 to 4b + 4. Counting down ensures
    // the children are settled before their parent. For box 2, children 9 to 12 with peaks 12, -4,
    // 7 and -4 give child 10, the first of the equal ones, and its vertex number is passed up
    // unchanged.
    for (uint32_t b = TRN_LEAF_BOX_FIRST; b-- > 0;) {
        uint32_t best = 4 * b + 1;
        for (uint32_t c = 4 * b + 2; c <= 4 * b + 4; ++c)
            if (peak[c] < peak[best]) best = c;
        peak[b] = peak[best];
        chunk->m_peakField[b] = chunk->m_peakField[best];
    }
    // As heights grow downwards, maxHeight is the lowest ground and minHeight the highest.
    chunk->maxHeight = maxHeight;
    chunk->minHeight = minHeight;
    return chunk;
}
