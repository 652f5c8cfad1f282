/*
 * Packs tile images into one atlas texture and turns the tiles at a cell's corners into up to
 * three textured layers. Setting up the atlas fixes its grid and puts the neutral tile in the
 * first place; each added file then takes the place at a shared cursor, kept both in tiles and in
 * texture coordinates. For drawing, the generator is seeded once per chunk and advanced once per
 * cell, so the same cells visited in the same order get the same quadrants. Absent layers sample
 * the neutral tile.
 */
#include <cstring>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Terrain/TrnTexAtlas.h"

namespace {

// Mid grey in 5-6-5: red 16, green 32, blue 16.
constexpr uint16_t TRN_NEUTRAL_COLOUR = 0x8410;

// Moves the tile cursor and its texture coordinate together, row by row. In a 4 by 2 grid, tile
// (3, 0) is followed by (0, 1) at coordinate (0, 0.5). Filling the last place leaves the row equal
// to the grid height, which the asserts reject only on a further advance.
void AtlasAdvance(TrnTexAtlas* atlas) {
    ASSERT_TEXT(atlas->m_advTilePos[0] < atlas->m_tileDims[0], "m_advTilePos.x < m_tileDims.x");
    ASSERT_TEXT(atlas->m_advTilePos[1] < atlas->m_tileDims[1], "m_advTilePos.y < m_tileDims.y");
    atlas->nextPos[0] += atlas->tileSize[0];
    if (++atlas->m_advTilePos[0] == atlas->m_tileDims[0]) {
        atlas->m_advTilePos[0] = 0;
        atlas->nextPos[0] = 0.0f;
        ++atlas->m_advTilePos[1];
        atlas->nextPos[1] += atlas->tileSize[1];
    }
}

Coord2u FreeTileTexels(const TrnTexAtlas* atlas) {
    return {HTILE_TEXEL_CX * atlas->m_advTilePos[0], HTILE_TEXEL_CY * atlas->m_advTilePos[1]};
}

void AddNeutralTile(TrnTexAtlas* atlas) {
    const Coord2u dims = {HTILE_TEXEL_CX, HTILE_TEXEL_CY};
    uint8_t** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 0, nullptr);
    // A DXT3 block starts with eight bytes of explicit alpha, left zero for full transparency.
    // Both colour endpoints are the same grey, so the zero indices after them select it for every
    // texel.
    uint8_t block[16] = {};
    block[8] = block[10] = (uint8_t)TRN_NEUTRAL_COLOUR;
    block[9] = block[11] = (uint8_t)(TRN_NEUTRAL_COLOUR >> 8);
    for (uint32_t l = 0; l < HTILE_LEVELS; ++l) {
        // Blocks cover 4 by 4 texels, and a smaller level still needs a whole one: a side of 16
        // gives 4 blocks, a side of 2 gives 1.
        uint32_t side = (HTILE_TEXEL_CX >> l) >= 4 ? (HTILE_TEXEL_CX >> l) / 4 : 1;
        for (uint32_t b = 0; b < side * side; ++b) std::memcpy(bits[l] + 16 * b, block, 16);
    }
    HGrTexture neutral = GrTextureCreate(bits, GR_FORMAT_DXT3, dims, HTILE_LEVELS, 2);
    GrTextureBltRect(atlas->texture, FreeTileTexels(atlas), neutral, ImgRect{0, 0, HTILE_TEXEL_CX, HTILE_TEXEL_CY}, 0,
                     0);
    HandleClose(HandleOf(neutral));
    // The image still belongs to this function here, unlike in TrnTexAtlasAddFile, where the
    // texture takes it over.
    GrImageFree(bits);
    atlas->neutralPos[0] = atlas->nextPos[0];
    atlas->neutralPos[1] = atlas->nextPos[1];
    atlas->neutralCentre[0] = atlas->nextPos[0] + atlas->tileSize[0] / 2;
    atlas->neutralCentre[1] = atlas->nextPos[1] + atlas->tileSize[1] / 2;
    AtlasAdvance(atlas);
}

uint32_t TileType(const TrnTexCells* cells, uint32_t tile) {
    // Tile ids the map's type table does not reach are painted as type 0.
    return tile < cells->tileTypeCount ? cells->tileType[tile] : 0;
}

// An entry holds the tile id in its low 16 bits, the quadrant in bits 16-17 and a half-turn flag
// in bit 31.
void LayerCoords(const TrnTexCells* cells, uint32_t entry, float* vertices, uint32_t vertexFloats, uint32_t layer) {
    const TrnTexAtlas* atlas = cells->atlas;
    float lo[2], hi[2];
    uint32_t tile = entry & 0xFFFF;
    // TRN_LAYER_NONE has 0 in its low half, which is a valid tile id, so the whole entry must be
    // compared as well as the id.
    bool present = entry != TRN_LAYER_NONE && tile < atlas->tiles.Count();
    if (!present) {
        // One texel at the middle of the neutral tile, far from its edges, keeps an unused layer
        // transparent.
        lo[0] = atlas->neutralCentre[0], lo[1] = atlas->neutralCentre[1];
        hi[0] = lo[0] + atlas->texelSize[0], hi[1] = lo[1] + atlas->texelSize[1];
    } else {
        const TrnTexFile* file = atlas->tiles[tile];
        uint32_t q = (entry >> 16) & 3;
        for (uint32_t k = 0; k < 2; ++k) {
            lo[k] = file->atlasPos[k] + atlas->quadOffset[q][k];
            hi[k] = lo[k] + atlas->quadSize[k];
        }
        // Exchanging both axes turns the quadrant by 180 degrees.
        if (entry & 0x80000000u) std::swap(lo, hi);
    }
    // Ordered like the cell corners: north-west, north-east, south-west, south-east.
    const float uv[4][2] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {lo[0], hi[1]}, {hi[0], hi[1]}};
    for (uint32_t v = 0; v < 4; ++v) {
        float* at = vertices + v * vertexFloats + TRN_VERTEX_LAYER_FLOAT + 2 * layer;
        at[0] = uv[v][0];
        at[1] = uv[v][1];
    }
}

}  // namespace

void TrnTexAtlasInit(TrnTexAtlas* atlas, uint32_t count) {
    if (atlas->texture) HandleClose(HandleOf(atlas->texture));
    atlas->texture = nullptr;
    if (count >= MAP_TILE_MAX_COUNT) {
        LogMsgA(LOG_ERROR, "Terrain: %u texture files, the atlas takes %u; the rest are solid white", count,
                MAP_TILE_MAX_COUNT - 1);
        count = MAP_TILE_MAX_COUNT - 1;
    }
    atlas->fileCapacity = count;
    atlas->m_advTilePos[0] = atlas->m_advTilePos[1] = 0;
    atlas->nextPos[0] = atlas->nextPos[1] = 0.0f;
    // The neutral tile needs a place too, hence count + 1, rounded up to a power of two. With 5
    // files, 6 places become 8 and b is 3, giving a grid 4 wide and 2 high; an odd bit goes to the
    // width.
    uint32_t tiles = 1, b = 0;
    while (tiles < count + 1) tiles <<= 1, ++b;
    atlas->m_tileDims[1] = 1u << (b / 2);
    atlas->m_tileDims[0] = 1u << (b - b / 2);
    for (uint32_t k = 0; k < 2; ++k) {
        float n = (float)atlas->m_tileDims[k];
        atlas->tileSize[k] = 1.0f / n;
        atlas->texelSize[k] = 1.0f / (256.0f * n);
        // A quadrant spans 111 of its 128 texels. With the offsets below, the first runs from 8.5
        // to 119.5 and the next from 136.5 to 247.5, leaving a margin that keeps filtering away
        // from neighbouring tiles.
        atlas->quadSize[k] = 111.0f / (256.0f * n);
    }
    const float offsets[4][2] = {{8.5f, 8.5f}, {136.5f, 8.5f}, {8.5f, 136.5f}, {136.5f, 136.5f}};
    for (uint32_t q = 0; q < 4; ++q)
        for (uint32_t k = 0; k < 2; ++k) atlas->quadOffset[q][k] = offsets[q][k] / (256.0f * (float)atlas->m_tileDims[k]);
    atlas->texture = GrTextureCreateEmpty(
        GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX * atlas->m_tileDims[0], HTILE_TEXEL_CY * atlas->m_tileDims[1]},
        TRN_ATLAS_LEVELS, TRN_ATLAS_TEXTURE_FLAGS);
    // Tile ids count added files from 0; the neutral tile takes a place in the atlas but no id.
    atlas->tiles.SetCount(0);
    AddNeutralTile(atlas);
}

void TrnTexFileTableClear(TrnTexAtlas* atlas) {
    atlas->texture = nullptr;
    atlas->nextPos[0] = atlas->nextPos[1] = 0.0f;
    atlas->m_advTilePos[0] = atlas->m_advTilePos[1] = 0;
    atlas->neutralPos[0] = atlas->neutralPos[1] = 0.0f;
}

TrnTexFile* TrnTexFileTableFind(TrnTexAtlas* atlas, const char16_t* name) {
    return atlas->files.Find(CHashKeyStrI(name));
}

// The loop relies on TrnTexFileDestroy unlinking the file, which moves the head on. The tile list
// holds the same pointers and does not own them.
void TrnTexAtlasDestroy(TrnTexAtlas* atlas) {
    while (TrnTexFile* file = atlas->files.Head()) TrnTexFileDestroy(file);
    atlas->tiles.Free();
    if (atlas->texture) HandleClose(HandleOf(atlas->texture));
    atlas->texture = nullptr;
}

void TrnTexAtlasAddFile(TrnTexAtlas* atlas, TrnTexFile* file) {
    // Added even when the atlas is full, so a tile id always equals the order of adding.
    atlas->tiles.Add(file);
    if (!file->hashLink.IsLinked()) atlas->files.Add(file);
    // The count already includes this file: with a capacity of 5, the sixth one gets no place.
    if (atlas->tiles.Count() > atlas->fileCapacity) {
        // No room left: painted solid white from the neutral tile's place.
        TrnTexFileMakeSolid(file);
        file->atlasPos[0] = atlas->neutralPos[0];
        file->atlasPos[1] = atlas->neutralPos[1];
        return;
    }
    // Must be read before AtlasAdvance moves the cursor to the next place.
    file->atlasPos[0] = atlas->nextPos[0];
    file->atlasPos[1] = atlas->nextPos[1];
    HGrTexture tile = GrTextureCreate(file->hiRes, GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX, HTILE_TEXEL_CY},
                                      HTILE_LEVELS, 3);
    file->hiRes = nullptr;  // the texture has it now
    GrTextureBlt(atlas->texture, FreeTileTexels(atlas), tile, 0);
    HandleClose(HandleOf(tile));
    AtlasAdvance(atlas);
}

void TrnTexSeedChunk(TrnTexCells* cells, const uint32_t coord[2]) {
    // The shift binds before the xor: chunk (3, 5) seeds 0x30005.
    cells->random.Seed(coord[0] << 16 ^ coord[1]);
    cells->chunkCoord[0] = coord[0];
    cells->chunkCoord[1] = coord[1];
    cells->overflowLogged = false;
}

void TrnTexCellLayers(TrnTexCells* cells, const uint32_t cornerTiles[4], uint8_t cornerOrder, uint32_t forcedQuadrant,
                      float* vertices, uint32_t vertexFloats, uint32_t entries[TRN_CELL_LAYERS]) {
    ASSERT_TEXT(cells->tileType, "tileType");
    uint32_t corner[4], tile[4], type[4];
    for (uint32_t k = 0; k < 4; ++k) {
        // Unpacks two bits per corner, lowest type first: 0xE4 yields corners 0, 1, 2, 3.
        corner[k] = (cornerOrder >> (2 * k)) & 3;
        tile[k] = cornerTiles[corner[k]];
        type[k] = TileType(cells, tile[k]);
    }
    // Drawn even when a quadrant is forced, so forcing one cell does not change the choice for
    // those after it.
    uint32_t random = cells->random.Next();
    // Zero means no forced quadrant, so quadrant 0 can only come from the draw.
    uint32_t q = forcedQuadrant ? forcedQuadrant : random & 3;
    entries[0] = tile[0] | q << 16;
    entries[1] = entries[2] = TRN_LAYER_NONE;
    uint32_t n = 1;
    // One run of corners can need several quadrants, each using up an entry, so fewer than four
    // types can also overflow. Corners 0 to 3 with types 0, 1, 1, 2 arrive here as masks 6 and 8.
    auto emit = [&](uint32_t layerTile, uint32_t mask) {
        for (int32_t quadrant : TrnTexQuadrants[mask]) {
            if (quadrant < 0) continue;
            if (n < TRN_CELL_LAYERS) {
                entries[n++] = layerTile | (uint32_t)quadrant << 16;
            } else if (!cells->overflowLogged) {
                // Map data with more layers than a cell carries: the first three are kept.
                cells->overflowLogged = true;
                LogMsgA(LOG_ERROR, "Terrain: chunk (%u, %u) has cells of more than three layers", cells->chunkCoord[0],
                        cells->chunkCoord[1]);
            }
        }
    };
    TrnTexWalkLayers(corner, tile, type, emit);
    // Absent layers are written too, so no vertex keeps coordinates from earlier use.
    for (uint32_t layer = 0; layer < TRN_CELL_LAYERS; ++layer)
        LayerCoords(cells, entries[layer], vertices, vertexFloats, layer);
}
