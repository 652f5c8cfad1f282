// A simple chunk's own colour texture, phases 3 and 4 of its texture task: the tiles'
// low-resolution sub-tiles blended cell by cell into a DXT1 image on the processor, level by
// level from the chunk's texture level down to level 3, a few cell rows a step within the
// work allowance; then the smaller mips made from the levels above. Game thread.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Terrain/TrnDxt.h"
#include "Engine/Map/Terrain/TrnGeo.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr uint32_t TILE_LEVELS = 4;
constexpr uint32_t s_rowsPerStep[TILE_LEVELS] = {1, 4, 16, 32};
constexpr uint32_t s_blocksPerRow[TILE_LEVELS] = {2048, 512, 128, 32};
constexpr uint32_t s_blockWeight[TILE_LEVELS] = {700, 748, 983, 1147};
constexpr uint32_t s_baseSubTile[4] = {12, 2, 5, 8};  // quadrant q alone, unturned
constexpr int64_t TRN_LORES_MIPS_COST = 265;
constexpr uint32_t TRN_LORES_SIDE = 1024;  // texels a side at texture level 0

int64_t StepCost(uint32_t level) {
    const int64_t cost = ((int64_t)s_blocksPerRow[level] * s_blockWeight[level] * s_rowsPerStep[level]) >> 10;
    return cost < 1000 ? cost : 1000;
}

uint32_t Level(const TrnChunk* chunk) {
    return chunk->texLevel > 0 ? (chunk->texLevel < 3 ? (uint32_t)chunk->texLevel : 3) : 0;
}

uint32_t TypeOf(const CTrnMapMgr& mgr, uint32_t tile) { return tile < mgr.tileTypes.Count() ? mgr.tileTypes[tile] : 0; }

// The first block of sub-tile m of the file of a tile id at a level.
const uint8_t* SubTile(const CTrnTex& tex, uint32_t tile, uint32_t level, uint32_t m) {
    const TrnTexFile* file = tile < tex.atlas.tiles.Count() ? tex.atlas.tiles[tile] : tex.byType[0];
    const uint32_t n = 8 >> level;
    return file->loRes[level] + m * n * n * TRN_DXT3_BLOCK_BYTES;
}

void BlendCell(TrnTerrain* terrain, uint32_t level, const uint32_t tiles[4], uint8_t order, uint32_t forced,
               uint8_t* out, uint32_t pitchBlocks) {
    CTrnTex& tex = terrain->tex;
    const CTrnMapMgr& mgr = terrain->mapMgr;
    ASSERT_TEXT(level < TILE_LEVELS, "level < TILE_LEVELS");
    ASSERT_TEXT(mgr.tileTypes.Count(), "tileType");
    uint32_t corner[4], tile[4], type[4];
    for (uint32_t k = 0; k < 4; ++k) {
        corner[k] = (order >> (2 * k)) & 3;
        tile[k] = tiles[corner[k]];
        type[k] = TypeOf(mgr, tile[k]);
    }
    const uint32_t random = tex.cells.random.Next();
    const uint32_t q = forced ? forced : random & 3;
    const uint8_t* entries[TRN_CELL_LAYERS] = {SubTile(tex, tile[0], level, s_baseSubTile[q]), nullptr, nullptr};
    uint32_t n = 1;
    auto emit = [&](uint32_t layerTile, uint32_t mask) {
        // Map data with more layers than a cell carries: the first three are kept.
        if (n < TRN_CELL_LAYERS) entries[n++] = SubTile(tex, layerTile, level, mask);
    };
    TrnTexWalkLayers(corner, tile, type, emit);
    const uint32_t side = 8 >> level;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c) {
            uint8_t layers[TRN_CELL_LAYERS][TRN_DXT3_BLOCK_BYTES] = {};  // an empty entry is transparent
            for (uint32_t e = 0; e < TRN_CELL_LAYERS; ++e)
                if (entries[e])
                    for (uint32_t b = 0; b < TRN_DXT3_BLOCK_BYTES; ++b)
                        layers[e][b] = entries[e][(r * side + c) * TRN_DXT3_BLOCK_BYTES + b];
            TrnDxtMergeBlocks(layers, out + (r * pitchBlocks + c) * TRN_DXT1_BLOCK_BYTES);
        }
}

}  // namespace

bool TrnTexLoResStep(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* step, uint32_t* phase, int64_t* work) {
    CTrnTex& tex = terrain->tex;
    const uint32_t level0 = Level(chunk), level = level0 + (*step >> 16), row = *step & 0xFFFF;
    if (*work < StepCost(level)) return false;
    *work -= StepCost(level);
    TrnTexPrepareCellOrder(terrain, chunk);
    TrnTexPrepareCells(terrain);
    if (*step == 0) {
        TrnTexSeedChunk(&tex.cells, chunk->coord);
        ASSERT_TEXT(!tex.loResImage, "!m_loResBuffer");
        const uint32_t side = TRN_LORES_SIDE >> level0;
        uint32_t levels = 1;
        while ((side >> levels) > 0) ++levels;
        tex.loResImage = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{side, side}, levels, nullptr);
        tex.loResSide = side;
        tex.loResLevels = levels;
    }
    const CTrnMapMgr& mgr = terrain->mapMgr;
    const uint32_t cellBlocks = 8 >> level, pitch = TRN_CHUNK_CELLS * cellBlocks;
    const uint32_t rows = s_rowsPerStep[level];
    for (uint32_t cy = row; cy < row + rows && cy < TRN_CHUNK_CELLS; ++cy)
        for (uint32_t cx = 0; cx < TRN_CHUNK_CELLS; ++cx) {
            const uint32_t x = TRN_CHUNK_CELLS * chunk->coord[0] + cx, y = TRN_CHUNK_CELLS * chunk->coord[1] + cy;
            CTrnMapMgr& m = const_cast<CTrnMapMgr&>(mgr);
            const uint32_t tiles[4] = {m.tiles.At(x, y), m.tiles.At(x + 1, y), m.tiles.At(x, y + 1),
                                       m.tiles.At(x + 1, y + 1)};
            uint8_t* out = tex.loResImage[level - level0] + (cy * cellBlocks * pitch + cx * cellBlocks) * TRN_DXT1_BLOCK_BYTES;
            BlendCell(terrain, level, tiles, tex.cellOrder[cy * TRN_CHUNK_CELLS + cx], TrnGeoForcedQuadrant(mgr, x, y),
                      out, pitch);
        }
    if (row + rows < TRN_CHUNK_CELLS) {
        *step = (row + rows) | (level - level0) << 16;
    } else {
        // Every level repeats the same quadrants, so the levels agree cell for cell.
        TrnTexSeedChunk(&tex.cells, chunk->coord);
        if (level == TILE_LEVELS - 1) {
            *step = 0;
            *phase = 4;
        } else {
            *step = (level - level0 + 1) << 16;
        }
    }
    return true;
}

bool TrnTexLoResMips(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* phase, int64_t* work) {
    CTrnTex& tex = terrain->tex;
    if (*work < TRN_LORES_MIPS_COST) return false;
    *work -= TRN_LORES_MIPS_COST;
    ASSERT(tex.loResImage);
    for (uint32_t l = TILE_LEVELS - Level(chunk); l < tex.loResLevels; ++l) {
        const uint32_t above = (tex.loResSide >> (l - 1)) >= 4 ? (tex.loResSide >> (l - 1)) / 4 : 1;
        const uint32_t blocks = (tex.loResSide >> l) >= 4 ? (tex.loResSide >> l) / 4 : 1;
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx) {
                // The 2 x 2 blocks above; a level of one block reduces its single block.
                const uint8_t* src = tex.loResImage[l - 1] + (2 * by * above + 2 * bx) * TRN_DXT1_BLOCK_BYTES;
                if (above == 1) {
                    for (uint32_t b = 0; b < TRN_DXT1_BLOCK_BYTES; ++b)
                        tex.loResImage[l][(by * blocks + bx) * TRN_DXT1_BLOCK_BYTES + b] = src[b];
                } else {
                    TrnDxtBlend(src, above, tex.loResImage[l] + (by * blocks + bx) * TRN_DXT1_BLOCK_BYTES);
                }
            }
    }
    *phase = 5;
    return true;
}
