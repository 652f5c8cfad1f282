/*
 * Makes an empty client map current through PROP_SLOT_MAP and writes test heights straight into
 * its terrain's height grid, after destroying the map that was current before.
 */
#include "MapWorldKit.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "MapTestKit.h"

namespace MapTest {

MapData* MakeCurrentMap(float side) {
    BeInteractive();
    DropCurrentMap();
    MapVisReset();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    const MathVec2 dims = {side, side};
    MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
    PropSetSlot(PROP_SLOT_MAP, map);
    return map;
}

void SetHeights(MapData* map, const std::function<float(uint32_t, uint32_t)>& z) {
    TrnTerrain* terrain = map->terrain;
    // Samples run one past dims on each axis, so both loops include the end: dims of 32 means
    // samples 0 to 32.
    for (uint32_t y = 0; y <= terrain->dims[1]; ++y)
        for (uint32_t x = 0; x <= terrain->dims[0]; ++x) terrain->mapMgr.heights.At(x, y) = z(x, y);
}

void SetHeight(MapData* map, uint32_t x, uint32_t y, float z) { map->terrain->mapMgr.heights.At(x, y) = z; }

void DropCurrentMap() {
    if (MapData* map = MapGetCurrent()) MapDestroy(map);
    // Cleared after the destroy so that the slot does not keep a dangling pointer.
    PropSetSlot(PROP_SLOT_MAP, nullptr);
}

}  // namespace MapTest
