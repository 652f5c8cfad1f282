// The path finder of a map. Only what the map record needs exists so far: a path state is
// made with its start points or from its chunk, and bloating reads the collision edges the
// path build will use and then keeps the chunk as it came. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

struct MsProgress;
struct PathState;

// Fatal: start points missing for a non-zero count ("!startCount || startPoints"; pairs of
// f32 x, y). Never null.
PathState* PathCreate(const uint32_t navWords[4], uint32_t startCount, const float* startPoints);
// Null for a chunk it cannot use ("bloatData || !bloatDataLength").
PathState* PathLoad(const uint32_t navWords[4], uint32_t bytes, const void* data, MsProgress* progress);
// Appends nothing and succeeds (the map copies the chunk). The collision edges are taken
// as the build takes them; their point count must be even ("pointCount % 2 == 0").
bool PathBloat(uint32_t level, const MapParams* params, uint32_t flags, uint32_t bytes, const void* data,
               TrnTerrain* terrain, PropsSet* props, ZnZones* zones, CollData* collision, MsProgress* progress,
               Array<uint8_t>* out);
void PathFree(PathState* path);  // fatal: null ("path")

// 1 while the path finder holds no path data: always so far.
int PathIsEmpty(const PathState* path);

struct PathState {
    uint32_t navWords[4];
    uint32_t startCount;
};
