// A link-time fake of what the path bloat gathers beside its own chunk: the terrain's
// height samples, the props' outline arrays and the zones' placements. The bloat's
// TrnTerrain, PropsSet and ZnZones pointers are these records, cast.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Map/Props/PropsData.h"
#include "Engine/Map/Zones/Zn.h"

struct FakePathTerrain {
    uint32_t width = 0, height = 0;
    std::vector<float> heights;  // row 0 at the map's top edge
};
struct FakePathProps {
    std::vector<PropsOutlineVertex> vertices;
    std::vector<MathVec2> portalPoints;
    std::vector<uint16_t> owners;
};
struct FakePathZones {
    std::vector<ZnPlacement> placements;
};

inline TrnTerrain* FakePathTerrainHandle(FakePathTerrain* t) { return (TrnTerrain*)t; }
inline PropsSet* FakePathPropsHandle(FakePathProps* p) { return (PropsSet*)p; }
inline ZnZones* FakePathZonesHandle(FakePathZones* z) { return (ZnZones*)z; }
