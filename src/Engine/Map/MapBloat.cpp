#include "Engine/Map/Map.h"

// Until the map module reads its files, they are stored as they arrive: nothing to add.

bool MapBloat(uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint32_t) { return true; }

void MapBloatTexture(uint32_t, const void*, Array<uint8_t>*) {}
