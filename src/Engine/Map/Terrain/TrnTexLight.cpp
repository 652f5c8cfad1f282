// A chunk's light map, phases 1 and 2 of its texture task: the chunk's shadow bits decoded,
// then the light of every texel from the light layer at the cell's corners, darkened by the
// shadow bits around it, and the whole encoded as DXT5 whose alpha says how dark the
// ground is, the colour half holding the terrain's dark colour. Game thread.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Terrain/TrnDxt.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr int64_t TRN_SHADOW_COST = 300;
constexpr int64_t s_lightStepCost[4] = {1000, 1000, 210, 125};  // 1500 and 1300 held to 1000
constexpr uint32_t s_lightSteps[4] = {2, 1, 1, 1};
constexpr int64_t s_encodeCost[4] = {1000, 601, 151, 38};
constexpr uint32_t TRN_BORDER_BITS = 8;  // shadow bits around the chunk's own

uint32_t ShadowBit(const uint8_t* shadow, uint32_t x, uint32_t y) {
    return (shadow[y * TRN_SHADOW_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1;
}

// The weighted count of set shadow bits over a square of bits with the same weights in
// both directions, first bit at (x, y).
uint32_t WeightedBits(const uint8_t* shadow, uint32_t x, uint32_t y, const uint32_t* weights, uint32_t count) {
    uint32_t k = 0;
    for (uint32_t r = 0; r < count; ++r)
        for (uint32_t c = 0; c < count; ++c) k += weights[r] * weights[c] * ShadowBit(shadow, x + c, y + r);
    return k;
}

// How much shadow lies on texel (i, j) of a cell whose bits start at (x, y), and the log2
// of the full count N at the chunk's level.
uint32_t ShadowWeight(const uint8_t* shadow, uint32_t level, uint32_t x, uint32_t y, uint32_t i, uint32_t j,
                      uint32_t* log2N) {
    static const uint32_t ONES[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    static const uint32_t WIDE[6] = {1, 1, 2, 2, 1, 1};
    static const uint32_t NARROW[3] = {1, 2, 1};
    switch (level) {
        case 3: *log2N = 6; return WeightedBits(shadow, x, y, ONES, 8);
        case 2: *log2N = 4; return WeightedBits(shadow, x + 4 * j, y + 4 * i, ONES, 4);
        case 1: *log2N = 6; return WeightedBits(shadow, x + 2 * j - 2, y + 2 * i - 2, WIDE, 6);
        case 0: *log2N = 4; return WeightedBits(shadow, x + j - 1, y + i - 1, NARROW, 3);
        default: ASSERT_TEXT(level < 4, "context.level < arrsize(s_tileShader)");
    }
    return 0;
}

// The light of texel (i, j) of n a side on the cell's two triangles, split along the
// north-east to south-west diagonal, in fixed point with log2 n fraction bits.
int32_t CellLight(int32_t nw, int32_t ne, int32_t sw, int32_t se, int32_t n, uint32_t shift, int32_t i, int32_t j) {
    if (i + j <= n) return (nw * n + j * (ne - nw) + i * (sw - nw) + n / 2) >> shift;
    return (se * n - (n - j) * (se - sw) - (n - i) * (se - ne) + n / 2) >> shift;
}

uint32_t Level(const TrnChunk* chunk) {
    return chunk->texLevel > 0 ? (chunk->texLevel < 3 ? (uint32_t)chunk->texLevel : 3) : 0;
}

void LightRows(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t firstRow, uint32_t rows) {
    CTrnTex& tex = terrain->tex;
    CTrnMapMgr& mgr = terrain->mapMgr;
    const uint32_t level = Level(chunk);
    const uint32_t n = 8 >> level, shift = 3 - level, side = TRN_LIGHT_MAP_SIDE >> level;
    const uint32_t chunkIndex = chunk->coord[1] * mgr.chunkDims[0] + chunk->coord[0];
    const uint8_t* mask = mgr.shadowBlocks.Count() >= (chunkIndex + 1) * TRN_SHADOW_BLOCK_BYTES
                              ? mgr.shadowBlocks.Ptr() + chunkIndex * TRN_SHADOW_BLOCK_BYTES
                              : nullptr;
    for (uint32_t cy = firstRow; cy < firstRow + rows; ++cy)
        for (uint32_t cx = 0; cx < TRN_CHUNK_CELLS; ++cx) {
            const uint32_t cell = cy * TRN_CHUNK_CELLS + cx;
            uint8_t* texels = tex.lightBuffer + (cy * n) * side + cx * n;
            if (mask && (mask[cell / 8] >> (7 - cell % 8)) & 1) {
                for (uint32_t i = 0; i < n; ++i) std::memset(texels + i * side, 0, n);
                continue;
            }
            const uint32_t vx = TRN_CHUNK_CELLS * chunk->coord[0] + cx, vy = TRN_CHUNK_CELLS * chunk->coord[1] + cy;
            const int32_t nw = mgr.intensity.At(vx, vy), ne = mgr.intensity.At(vx + 1, vy);
            const int32_t sw = mgr.intensity.At(vx, vy + 1), se = mgr.intensity.At(vx + 1, vy + 1);
            const uint32_t bx = TRN_BORDER_BITS + 8 * cx, by = TRN_BORDER_BITS + 8 * cy;
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t j = 0; j < n; ++j) {
                    const uint32_t v = (uint32_t)CellLight(nw, ne, sw, se, (int32_t)n, shift, (int32_t)i, (int32_t)j);
                    uint32_t log2N = 0;
                    const uint32_t k = ShadowWeight(tex.shadow, level, bx, by, i, j, &log2N);
                    texels[i * side + j] = (uint8_t)((((1u << log2N) - k) * v) >> log2N);
                }
        }
}

void Encode(TrnTerrain* terrain, uint32_t level) {
    CTrnTex& tex = terrain->tex;
    ASSERT_TEXT(!tex.lightMapImage, "!m_lightMap");
    const uint32_t side = TRN_LIGHT_MAP_SIDE >> level;
    uint32_t levels = 1;
    while ((side >> levels) > 0) ++levels;
    tex.lightMapImage = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{side, side}, levels, nullptr);
    tex.lightMapSide = side;
    tex.lightMapLevels = levels;
    // Each level's blocks leave their 2 x 2 averages in place as the next level's texels.
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t blocks = (side >> l) >= 4 ? (side >> l) / 4 : 1;
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx) {
                uint8_t* src = tex.lightBuffer + 4 * by * side + 4 * bx;
                uint8_t* half = tex.lightBuffer + 2 * by * side + 2 * bx;
                TrnDxt5AlphaEncode(src, side, tex.darkWord, tex.lightMapImage[l] + 16 * (by * blocks + bx), half);
            }
    }
}

}  // namespace

bool TrnTexShadowPhase(TrnTerrain* terrain, const TrnChunk* chunk, int64_t* work) {
    ASSERT_TEXT(chunk, "chunk");
    const CTrnMapMgr& mgr = terrain->mapMgr;
    ASSERT_TEXT(chunk->coord[0] < mgr.chunkDims[0], "coord.x < m_gridDims.x");
    ASSERT_TEXT(chunk->coord[1] < mgr.chunkDims[1], "coord.y < m_gridDims.y");
    if (*work < TRN_SHADOW_COST) return false;
    *work -= TRN_SHADOW_COST;
    if (!TrnShadowDecode(&mgr, chunk->coord[0], chunk->coord[1], terrain->tex.shadow)) {
        std::memset(terrain->tex.shadow, 0, sizeof(terrain->tex.shadow));
        LogMsgA(LOG_ERROR, "Shadow decompression failure");
    }
    return true;
}

bool TrnLightMapPhase(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* step, int64_t* work) {
    const uint32_t level = Level(chunk);
    if (*step < 0x10000) {
        if (*work < s_lightStepCost[level]) return false;
        *work -= s_lightStepCost[level];
        const uint32_t rows = TRN_CHUNK_CELLS / s_lightSteps[level];
        LightRows(terrain, chunk, *step * rows, rows);
        if (++*step == s_lightSteps[level]) *step = 0x10000;
        return true;
    }
    ASSERT_TEXT(*step == 0x10000, "No valid case for switch variable 'task->step'");
    if (*work < s_encodeCost[level]) return false;
    *work -= s_encodeCost[level];
    Encode(terrain, level);
    *step = 0;
    return true;
}

void TrnTexCancelChunk(CTrnTex* tex) {
    GrImageFree(tex->lightMapImage);
    tex->lightMapImage = nullptr;
    GrImageFree(tex->loResImage);
    tex->loResImage = nullptr;
}
