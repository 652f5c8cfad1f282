#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sound/MapSoundFrame.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Zones/Zn.h"

// The map during a cut-scene: the terrain updates on the cinematic budget, props stay solid
// instead of fading out of the camera's way, zones are not seen through, and the nearest map
// sound is silent while the blended one plays on.

void MapCinematicBegin() {
    MapData* map = MapGetCurrent();
    if (!map) return;
    map->cinematic = 1;
    if (map->terrain) TrnSetBudget(map->terrain, 1);
    if (map->props) PropsSetFade(map->props, 0);
    if (map->zones) ZnSetSeeThrough(map->zones, 0);
    if (map->sound) MapSoundSetEnabled(map->sound, 0, 1);
}

void MapCinematicEnd() {
    MapData* map = MapGetCurrent();
    if (!map) return;
    map->cinematic = 0;
    if (map->terrain) TrnSetBudget(map->terrain, 0);
    MapSetTerrainSwitch(1);
    if (map->props) PropsSetFade(map->props, 1);
    if (map->zones) ZnSetSeeThrough(map->zones, 1);
    if (map->sound) MapSoundSetEnabled(map->sound, 1, 1);
}

void MapSetTerrainSwitch(uint32_t on) {
    MapData* map = MapGetCurrent();
    if (map && map->terrain) TrnEnableUpdate(map->terrain, on ? 1 : 0);
}
