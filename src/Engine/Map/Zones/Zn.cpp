#include "Engine/Map/Zones/Zn.h"

#include "Base/Rtl/Err.h"

// Until the zones are read, a set holds only its wiring: nothing is populated.

ZnZones* ZnCreate(const MapParams*, uint32_t) { return new ZnZones{}; }

ZnZones* ZnLoad(const MapParams*, uint32_t, uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new ZnZones{};
}

bool ZnBloat(MapBloatState*, uint32_t, uint32_t bytes, const void* data, Array<uint8_t>* out) {
    ASSERT(!bytes || data);
    ASSERT(out);
    return true;
}

void ZnFree(ZnZones* zones) {
    ASSERT(zones);
    delete zones;
}

void ZnSetTerrain(ZnZones* zones, TrnTerrain* terrain) { zones->terrain = terrain; }

void ZnSetEnvironment(ZnZones* zones, Environment* environment) { zones->environment = environment; }
