// Hands out a chunk's light map to whoever samples or draws it: the darkness query, and the
// map front end for ground cover lit like the ground under it. Game thread.
#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

HGrTexture TrnLightMapGet(const TrnTerrain* terrainPtr, const uint32_t coord[2], int32_t* level) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(coord[0] < terrainPtr->dims[0] && coord[1] < terrainPtr->dims[1],
                "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    const uint32_t chunkCoord[2] = {coord[0] / TRN_CHUNK_CELLS, coord[1] / TRN_CHUNK_CELLS};
    const TrnChunk* chunk = TrnChunkMgrGet(const_cast<TrnChunkMgr*>(&terrainPtr->chunkMgr), chunkCoord);
    if (level) *level = chunk ? chunk->texLevel : 0;
    if (!chunk || !chunk->handles[TRN_CHUNK_LIGHT_MAP]) return nullptr;
    return (HGrTexture)HandleDup(chunk->handles[TRN_CHUNK_LIGHT_MAP]);
}
