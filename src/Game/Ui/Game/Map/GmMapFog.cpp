/*
 * Derives fog from a grid of explored cells in two forms: alpha blocks for satellite texels and
 * vertex fractions for detail chunks. Both take a cell's 3 x 3 neighbourhood mask and reduce it to
 * four corner fractions, so the two forms agree at cell corners. Two further functions work out
 * which chunks, texels and tile rectangles a reveal touches.
 */
#include "Game/Ui/Game/Map/GmMapFog.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

namespace {

bool CellExplored(const GmMapFogGrid& grid, int64_t x, int64_t y) {
    // Cells outside the grid count as unexplored, so fog also softens towards the grid's border.
    // The signed 64-bit coordinates let a neighbour at -1 be rejected here instead of wrapping to
    // a large index.
    if (!grid.bits || x < 0 || y < 0 || x >= grid.width || y >= grid.height) return false;
    return grid.bits->Test((uint32_t)(y * grid.width + x));
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

uint32_t GmMapViewExploredNeighbours(const GmMapFogGrid& grid, int64_t x, int64_t y) {
    uint32_t mask = 0;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c)
            if (CellExplored(grid, x - 1 + c, y - 1 + r)) mask |= 1u << (3 * r + c);
    return mask;
}

// Bit 4 is the cell itself and enters every corner; the other bits enter the corners they touch.
// Adjacent cells average the same four cells at a shared corner, so their fractions match there.
// With only the left column explored (mask 0x49) the corners are 0.5, 0, 0.5, 0.
void GmMapFogCorners(uint32_t mask, float corners[4]) {
    auto m = [mask](uint32_t k) { return (float)((mask >> k) & 1); };
    corners[0] = (m(0) + m(1) + m(3) + m(4)) / 4.0f;
    corners[1] = (m(1) + m(2) + m(4) + m(5)) / 4.0f;
    corners[2] = (m(3) + m(4) + m(6) + m(7)) / 4.0f;
    corners[3] = (m(4) + m(5) + m(7) + m(8)) / 4.0f;
}

// Interpolates down the left and right edges, then across, and truncates to 0..15. Mask 0x49 gives
// each row the values 7, 5, 3, 1, and a full mask gives 15 everywhere.
uint64_t GmMapFogAlphaBlock(uint32_t mask) {
    if (!mask) return 0;
    float k[4];
    GmMapFogCorners(mask, k);
    uint64_t field = 0;
    for (uint32_t r = 0; r < 4; ++r) {
        const float left = Lerp(k[0], k[2], (float)r / 4.0f);
        const float right = Lerp(k[1], k[3], (float)r / 4.0f);
        for (uint32_t c = 0; c < 4; ++c) {
            // Samples at 0, 1/4, 1/2 and 3/4 of the cell, not at texel centres.
            const uint64_t value = (uint64_t)(15.0f * Lerp(left, right, (float)c / 4.0f));
            field |= value << (4 * (4 * r + c));
        }
    }
    return field;
}

void GmMapFogFillAlpha(uint8_t* blocks, uint32_t blocksX, uint32_t blocksY, uint32_t cellX, uint32_t cellY,
                       const GmMapFogGrid& grid) {
    for (uint32_t by = 0; by < blocksY; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            const uint32_t mask = GmMapViewExploredNeighbours(grid, (int64_t)cellX + bx, (int64_t)cellY + by);
            const uint64_t field = GmMapFogAlphaBlock(mask);
            uint8_t* block = blocks + ((size_t)by * blocksX + bx) * GM_MAP_DXT3_BLOCK_BYTES;
            // Little-endian order puts texel (0, 0) in the low four bits of the block's first
            // byte. Only the first 8 of the 16 bytes are written.
            ByteStoreLe64(block, field);
        }
}

bool GmMapFogRevealRect(const uint32_t rect[4], uint32_t column, uint32_t row, uint32_t S, uint32_t areaX,
                        uint32_t areaY, uint32_t out[4]) {
    const uint32_t round = GM_MAP_DXT_BLOCK_SIZE - 1;
    const uint32_t tx0 = column * S, ty0 = row * S;
    // Aligning the start down keeps writes on whole blocks; tile origins are multiples of 4
    // already because S is, so the larger of the two stays aligned. Rectangle (5, 6, 14, 9) in
    // tile (0, 0) of size 16 starts at (4, 4) and comes out 12 wide and 8 high.
    const uint32_t rx0 = rect[0] & ~round, ry0 = rect[1] & ~round;
    const uint32_t x0 = rx0 > tx0 ? rx0 : tx0;
    const uint32_t y0 = ry0 > ty0 ? ry0 : ty0;
    const uint32_t x1 = rect[2] < tx0 + S ? rect[2] : tx0 + S;
    const uint32_t y1 = rect[3] < ty0 + S ? rect[3] : ty0 + S;
    // Rectangles that merely touch at an edge do not meet, and out is left unwritten.
    if (x0 >= x1 || y0 >= y1) return false;
    ASSERT_TEXT(x0 % GM_MAP_DXT_BLOCK_SIZE == 0, "updateRect.x0 % DXT_BLOCK_SIZE == 0");
    ASSERT_TEXT(y0 % GM_MAP_DXT_BLOCK_SIZE == 0, "updateRect.y0 % DXT_BLOCK_SIZE == 0");
    const uint32_t w = (x1 - x0 + round) & ~round;
    const uint32_t h = (y1 - y0 + round) & ~round;
    // A rectangle reaching past the area is shifted back, not shrunk, so its size stays a whole
    // number of blocks.
    out[0] = x0 + w > areaX ? areaX - w : x0;
    out[1] = y0 + h > areaY ? areaY - h : y0;
    out[2] = w;
    out[3] = h;
    return true;
}

// Each cell gets four vertices of its own, 1024 in all, so every index fits 16 bits. Rows run from
// top to bottom, h being the signed step between the two.
void GmMapFogVertices(float* vertices, uint16_t* indices, const float rect[4], uint32_t firstX, uint32_t firstY,
                      const GmMapFogGrid& grid) {
    const float left = rect[0], bottom = rect[1], right = rect[2], top = rect[3];
    const float n = (float)GM_MAP_FOG_CHUNK_CELLS;
    const float w = (right - left) / n, h = (bottom - top) / n;
    uint32_t vertex = 0;
    for (uint32_t i = 0; i < GM_MAP_FOG_CHUNK_CELLS; ++i)
        for (uint32_t j = 0; j < GM_MAP_FOG_CHUNK_CELLS; ++j) {
            float k[4];
            GmMapFogCorners(GmMapViewExploredNeighbours(grid, (int64_t)firstX + j, (int64_t)firstY + i), k);
            for (uint32_t corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner number selects right and bit 1 selects bottom, the order in
                // which GmMapFogCorners fills k.
                const uint32_t dx = corner & 1, dy = corner >> 1;
                float* v = vertices + (size_t)(vertex + corner) * GM_MAP_FOG_VERTEX_FLOATS;
                v[0] = left + (float)(j + dx) * w;
                v[1] = -(top + (float)(i + dy) * h);
                v[2] = 0.0f;
                v[3] = (float)(j + dx) / n;
                v[4] = (float)(i + dy) / n;
                v[5] = k[corner];
                v[6] = k[corner];
            }
            uint16_t* at = indices + (vertex / 4) * 6;
            const uint16_t base = (uint16_t)vertex;
            // Two triangles split the cell along the diagonal from corner 0 to 3. The second cell,
            // with base 4, gets 4, 7, 6, 4, 5, 7.
            const uint16_t order[6] = {0, 3, 2, 0, 1, 3};
            for (uint32_t e = 0; e < 6; ++e) at[e] = (uint16_t)(base + order[e]);
            vertex += 4;
        }
}

HGrGeoset GmMapViewBuildFog(const float rect[4], const GmMapFogGrid& grid, uint32_t firstX, uint32_t firstY) {
    // The geoset adopts both blocks (its flags), so they are the heap's, one pair a chunk.
    float* vertices = (float*)MEM_ALLOC(sizeof(float) * GM_MAP_FOG_VERTICES * GM_MAP_FOG_VERTEX_FLOATS);
    // GmMapFogVertices fills both blocks completely, 1024 vertices of 7 floats and 1536 indices,
    // so these sizes must follow its layout.
    uint16_t* indices = (uint16_t*)MEM_ALLOC(sizeof(uint16_t) * GM_MAP_FOG_INDICES);
    GmMapFogVertices(vertices, indices, rect, firstX, firstY, grid);
    return GrGeosetCreate(GM_MAP_FOG_VERTICES, GM_MAP_FOG_VERTEX_FORMAT, vertices, GM_MAP_FOG_INDICES, indices,
                          GM_MAP_FOG_GEOSET_FLAGS);
}

// The margin matters because a cell's corners depend on its neighbours, so a reveal near a chunk's
// edge also changes the fog next door. Area (600, 100, 700, 200) at 8 pixels a texel gives chunks
// 0, 0, 2, 1 and texels 59, 0, 104, 41.
void GmMapFogRevealRanges(const float area[4], float texelPixels, uint32_t chunks[4], uint32_t texels[4]) {
    constexpr float CHUNK = 512.0f, CHUNK_MARGIN = 128.0f, TEXEL_MARGIN = 16.0f;
    // Far-off or non-finite rectangles reach here from the window: they clamp to the edges.
    auto start = [](float v) { return v > 0.0f ? (uint32_t)std::min(std::floor(v), 65536.0f) : 0u; };
    // Rounds up because ends are exclusive. NaN fails the comparison and becomes 0, and the cap at
    // 65536 keeps the conversion to an integer defined even for infinity.
    auto end = [](float v) { return v > 0.0f ? (uint32_t)std::min(std::ceil(v), 65536.0f) : 0u; };
    chunks[0] = start((area[0] - CHUNK_MARGIN) / CHUNK);
    chunks[1] = start((area[1] - CHUNK_MARGIN) / CHUNK);
    chunks[2] = end((area[2] + CHUNK_MARGIN) / CHUNK);
    chunks[3] = end((area[3] + CHUNK_MARGIN) / CHUNK);
    texels[0] = start(area[0] / texelPixels - TEXEL_MARGIN);
    texels[1] = start(area[1] / texelPixels - TEXEL_MARGIN);
    texels[2] = end(area[2] / texelPixels + TEXEL_MARGIN);
    texels[3] = end(area[3] / texelPixels + TEXEL_MARGIN);
}
