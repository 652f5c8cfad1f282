/*
 * Keeps the current map as one pointer in a context property slot, which the getters, MapLoad and
 * MapUnload share. MapLoad opens the file or falls back on an empty map, then puts the result in
 * the old one's place and gives the sound code its map queries. MapUnload stops the sounds and
 * releases the visibility debug state first, then destroys the map and empties the slot.
 */
#include "Engine/Map/Map.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Sound/SndPlay.h"

namespace {

constexpr uint32_t MAP_UNLOAD_FADE_MS = 500;

void MapSlotDestroy(void* value) {
    if (value) MapDestroy((MapData*)value);
}

// A context that ends with a map still current takes it along.
struct MapSlotInit {
    MapSlotInit() { PropRegisterDestroy(PROP_SLOT_MAP, MapSlotDestroy); }
};
// Exists for its constructor alone, which registers the destroy function during static
// initialisation.
MapSlotInit s_slotInit;

const SndMapQuery s_soundQuery = {MapIsCreated, MapQueryLine};

}  // namespace

MapData* MapGetCurrent() { return (MapData*)PropGetSlot(PROP_SLOT_MAP); }

MapData* MapRequireCurrent() {
    MapData* map = MapGetCurrent();
    ASSERT_TEXT(map, "map");
    return map;
}

bool MapLoad(const char16_t* fileName, MsProgressProc callback, void* userValue) {
    ASSERT_TEXT(fileName, "filename");
    MsProgress progress;
    MsProgressInit(&progress, callback, userValue);
    // Before the VisData chunk may set its height offset.
    MapVisReset();
    MapData* map = MapFileOpen(fileName, MAP_TYPE_CLIENT, &progress);
    if (!map) {
        if (!EventIsPlayback()) LogMsgA(LOG_ERROR, "Creating default map");
        // The failed open may have moved the progress on; this reports the running task's start
        // again before the empty map is built.
        if (callback) callback(userValue, progress.m_tasks.Top()->start);
        const MathVec2 dims = {MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS};
        map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
        ASSERT(map);
    }
    // Only now: the previous map stayed current while the new one was built.
    if (MapData* previous = MapGetCurrent()) MapDestroy(previous);
    PropSetSlot(PROP_SLOT_MAP, map);
    SndSetMapQuery(&s_soundQuery);
    return true;
}

void MapUnload() {
    SndStopAll(MAP_UNLOAD_FADE_MS);
    MapVisReleaseDebug();
    if (MapData* map = MapGetCurrent()) MapDestroy(map);
    PropSetSlot(PROP_SLOT_MAP, nullptr);
}

int MapIsCreated() { return MapGetCurrent() != nullptr; }

int MapPathMismatch() { return 0; }

