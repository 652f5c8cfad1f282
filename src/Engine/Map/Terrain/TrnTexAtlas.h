// The near terrain's tile atlas: every high-resolution tile of a map's texture files packed
// into one texture after a transparent neutral tile, and the choice of up to three layers
// per cell of a chunk's full-detail geometry from the tile types at its corners. Owned by
// the terrain's texturing; game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTexFile.h"

constexpr uint32_t MAP_TILE_MAX_COUNT = 64;         // tiles of the atlas, the neutral one included
constexpr uint32_t TRN_ATLAS_LEVELS = 6;
constexpr uint32_t TRN_ATLAS_TEXTURE_FLAGS = 0x350;
constexpr uint32_t TRN_LAYER_NONE = 0xFFFF0000;
constexpr uint32_t TRN_CELL_LAYERS = 3;
constexpr uint32_t TRN_VERTEX_LAYER_FLOAT = 6;  // first layer coordinate in a quad vertex

struct TrnTexAtlas {
    // Cleared by TrnTexFileTableClear before the atlas is set up.
    HGrTexture texture;
    float nextPos[2];
    uint32_t m_advTilePos[2];
    float neutralPos[2];
    uint32_t m_tileDims[2];
    float tileSize[2];
    float texelSize[2];
    float neutralCentre[2];
    float quadSize[2];
    float quadOffset[4][2];
    Array<TrnTexFile*> tiles{64};  // by tile id
    TrnTexFileTable files{LINK_OFFSET(TrnTexFile, hashLink), 8};  // owns the files
    uint32_t fileCapacity;  // files the atlas has room for
};

// The state of the cell-layer choice: the atlas, the chunk's tile types (by tile id) and the
// generator reseeded per chunk.
struct TrnTexCells {
    TrnTexAtlas* atlas;
    const uint8_t* tileType;
    uint32_t tileTypeCount;
    CRandom random;
    uint32_t chunkCoord[2];
    bool overflowLogged;  // the chunk's first cell with four types was logged
};

void TrnTexFileTableClear(TrnTexAtlas* atlas);
// The file of that name (case ignored) or null.
TrnTexFile* TrnTexFileTableFind(TrnTexAtlas* atlas, const char16_t* name);
// Sets the atlas up for count files; more than 63 are logged and the rest get solid white.
void TrnTexAtlasInit(TrnTexAtlas* atlas, uint32_t count);
// Destroys every file of the table and closes the texture.
void TrnTexAtlasDestroy(TrnTexAtlas* atlas);
// The file's tile goes to the next free place (its high-resolution image with it); the
// atlas's file table takes the file.
void TrnTexAtlasAddFile(TrnTexAtlas* atlas, TrnTexFile* file);
void TrnTexSeedChunk(TrnTexCells* cells, const uint32_t coord[2]);
// Chooses the cell's layers and writes their coordinates into its four vertices (floats
// 6 to 11 of each, vertexFloats apart). Returns the three layer entries in entries.
// Fatal: no tile type table ("tileType").
void TrnTexCellLayers(TrnTexCells* cells, const uint32_t cornerTiles[4], uint8_t cornerOrder, uint32_t forcedQuadrant,
                      float* vertices, uint32_t vertexFloats, uint32_t entries[TRN_CELL_LAYERS]);

// The layers over a cell's base corner (corners in the cell's sorted order, their tiles and
// types): each later run of corners of one type becomes one layer, emitted as its tile and
// the mask of its corners (bit c for corner c).
template <typename Emit>
void TrnTexWalkLayers(const uint32_t corner[4], const uint32_t tile[4], const uint32_t type[4], Emit emit) {
    uint32_t i = 1;
    while (i < 4 && type[i] == type[0]) ++i;
    if (i == 4) return;
    uint32_t curTile = tile[i], curType = type[i], mask = 1u << corner[i];
    for (uint32_t j = i + 1; j < 4; ++j) {
        if (type[j] != curType) {
            emit(curTile, mask);
            curTile = tile[j], curType = type[j], mask = 0;
        }
        mask |= 1u << corner[j];
    }
    emit(curTile, mask);
}
