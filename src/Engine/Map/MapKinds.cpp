/*
 * Supplies the tables that say how each kind of map chunk is created, loaded, bloated and
 * destroyed, and which kinds each map type holds. A create or load operation puts its component
 * into MapData; a bloat operation appends converted bytes to the output and may keep a built
 * component in MapBloatState for later kinds. Components point at one another, so the order of the
 * kind lists matters: parameters come before what is sized by them, zones before terrain, path and
 * environment, and environment before sound. Operations report bad file data by returning false
 * and use asserts for broken call order.
 */
#include "Engine/Map/MapKinds.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Locations/LocApi.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapFormat.h"
#include "Engine/Map/MapLight.h"
#include "Engine/Map/MapVisData.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/PathEngine/Pe.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/Zn.h"

// Each operation builds, loads, bloats or frees one component of the map record through
// the component's own service and wires it to the ones it depends on. Bloat operations
// write only when the target stage is Bloated; `mark` is where their output starts, so the
// component can be built again from what they wrote.

namespace {

// Loads run only at the Bloated stage, the only one the client loads.
#define MAP_STAGE_BLOAT_ONLY(stage) \
    if ((stage) != MAP_STAGE_BLOAT) FATAL_SWITCH(stage)

// A mark is an offset and not a pointer, so it stays right when the array moves as it grows. Take
// the pointer only after the component has finished writing.
const uint8_t* MarkData(const Array<uint8_t>* out, uint32_t mark) { return out->Ptr() + mark; }
// With 100 bytes in the output at the mark and 140 now, the component wrote 40. A result of 0
// means that it wrote nothing.
uint32_t MarkBytes(const Array<uint8_t>* out, uint32_t mark) { return out->Count() - mark; }
// Components that read their data in place get null for nothing written.
const void* MarkDataOrNull(const Array<uint8_t>* out, uint32_t mark) {
    return MarkBytes(out, mark) ? MarkData(out, mark) : nullptr;
}

// --- Header, parameters ---------------------------------------------------------------------

bool HeaderLoad(uint32_t, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*, MsProgress*,
                MapData*) {
    // The header is only checked; nothing from it is stored in the map record.
    return MapHeaderCheck(bytes, data);
}

// The one create operation here that uses dims. The others take their rectangle, flags or sizes
// from map->params, which is why the parameters stand second in each kind list, right after the
// header.
bool ParamsCreate(const MathVec2* dims, uint32_t, uint32_t, MsProgress*, MapData* map) {
    MapParamsCreate(&map->params, dims);
    return true;
}
bool ParamsLoad(uint32_t, const char16_t* name, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                MsProgress*, MapData* map) {
    return MapParamsRead(&map->params, name, bytes, data);
}
bool ParamsBloat(uint32_t stage, uint32_t, uint32_t bytes, const void* data, const char16_t*, MapBloatState* state,
                 MsProgress*, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    // The parameters are stored unchanged, but they are also read into the state, because the
    // terrain, zones, props, path and sight steps take them from there. A bloat operation is given
    // no file name, so a fixed one goes in its place.
    out->Append(data, bytes);
    return MapParamsRead(&state->params, u"FILT", bytes, data);
}

// --- Terrain, zones, props ----------------------------------------------------------------

bool TerrainCreate(const MathVec2*, uint32_t type, uint32_t, MsProgress*, MapData* map) {
    ASSERT_TEXT(type == MAP_TYPE_CLIENT, "Client cannot create server maps");
    ASSERT(!map->terrain);
    // A map read without terrain data whose rectangle only an imported terrain covers (a
    // side past 4096 cells) has no terrain to make: its load fails (logged by the terrain).
    map->terrain = TrnCreate(&map->params.rect, map->params.flags);
    if (!map->terrain) return false;
    // The zones have to exist by now, since they are told about the terrain on the next line. Kind
    // 3 therefore stands before kind 2 in the lists that hold both.
    ASSERT(map->zones);
    ZnSetTerrain(map->zones, map->terrain);
    return true;
}
// Like most destroy operations here, this one insists that the component exists and then clears
// the pointer. The cleared pointer is what lets a later create or load on the same record pass its
// own assert, and it turns a second destroy into an assert instead of a double free.
void TerrainDestroy(uint32_t, MapData* map) {
    ASSERT(map->terrain);
    TrnDestroy(map->terrain);
    map->terrain = nullptr;
}
bool TerrainLoad(uint32_t stage, const char16_t*, uint32_t type, uint32_t bytes, const void* data,
                 const char16_t* names, MsProgress* progress, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT_TEXT(type != MAP_TYPE_SERVER, "Clients cannot create server maps");
    // A server type counts as a caller's mistake and asserts above; other types that are not the
    // client's just fail the load.
    if (type != MAP_TYPE_CLIENT) return false;
    ASSERT(!map->terrain);
    // The terrain asserts on data it was never given: a chunk of names alone is corrupt.
    if (!bytes || !data) return false;
    // The names may be null, and the import then gets an empty string in their place.
    map->terrain = TrnImport(&map->params, map->params.flags, bytes, data, names ? names : u"", progress);
    if (!map->terrain) return false;
    ASSERT(map->zones);
    // Wired only after the import has succeeded, so a failed load leaves the zones without a
    // pointer to a terrain that was never made.
    ZnSetTerrain(map->zones, map->terrain);
    return true;
}
bool TerrainBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t* names,
                  MapBloatState* state, MsProgress* progress, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type == MAP_TYPE_CLIENT || type == MAP_TYPE_EDIT_BLOATED, "Clients cannot bloat server maps");
    uint32_t mark = out->Count();
    // The first half of the progress is the conversion, the second the import. Each begin needs
    // its own end: when the conversion fails, the second half is never begun and the end at the
    // bottom closes the first one.
    MsProgressBegin(progress, 0.5f);
    bool ok = TrnBloat(state, bytes, data, progress, out);
    if (ok) {
        MsProgressEnd(progress);
        MsProgressBegin(progress, 0.5f);
        // Nothing written means the chunk is copied as it came: build from the source.
        const void* built = MarkBytes(out, mark) ? MarkData(out, mark) : data;
        // Size and pointer must come from the same source. With 200 source bytes and nothing
        // written, the terrain is built from those 200; with 500 written, from the 500 after the
        // mark.
        uint32_t builtBytes = MarkBytes(out, mark) ? MarkBytes(out, mark) : bytes;
        if (builtBytes && built)
            state->terrain =
                TrnImport(&state->params, state->params.flags, builtBytes, built, names ? names : u"", progress);
        // A stored map without zones (they are made at load) leaves nothing to wire: the
        // file decides that, so it is no reason to stop.
        if (state->terrain && state->zones) ZnSetTerrain(state->zones, state->terrain);
    }
    MsProgressEnd(progress);
    // Reports the conversion alone. An import that fails leaves state->terrain null, and
    // PathKindBloat is the step that then returns false.
    return ok;
}

bool ZonesCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    // A component already in place would be overwritten and lost, so create and load operations
    // assert that the slot is empty.
    ASSERT(!map->zones);
    // Made ahead of the terrain, path and environment, whose load operations hand their pointers
    // to these zones through the ZnSet calls.
    map->zones = ZnCreate(&map->params, map->params.flags);
    ASSERT(map->zones);
    return true;
}
void ZonesDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->zones);
    ZnFree(map->zones);
    map->zones = nullptr;
}
bool ZonesLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
               MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->zones);
    map->zones = ZnLoad(&map->params, map->params.flags, bytes, data, names);
    return map->zones != nullptr;
}
bool ZonesBloat(uint32_t stage, uint32_t, uint32_t bytes, const void* data, const char16_t* names, MapBloatState* state,
                MsProgress*, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    uint32_t mark = out->Count();
    if (!ZnBloat(state, state->params.flags, bytes, data, out)) return false;
    // Nothing written means the chunk is stored as it came, so the zones are read from the source
    // bytes. Otherwise they are read from the new bytes, which proves that the output can be
    // loaded.
    bool copied = !MarkBytes(out, mark);
    state->zones = ZnLoad(&state->params, state->params.flags, copied ? bytes : MarkBytes(out, mark),
                          copied ? data : MarkDataOrNull(out, mark), names);
    // Zones that cannot be read back from their own bloat are a broken file, not a fault.
    return state->zones != nullptr;
}

// The props' cube maps (blit texture 4 of props flagged 0x20): the map's nearest sample. The
// CubeMap chunk loads after the props, so the set is read when a model is made.
HGrTexture PropsCubeMapAt(void* user, const float point[3]) {
    // The user pointer is the map record given to PropsSetCubeMapSource, so that record has to
    // stay in place for as long as the props can ask. Without a cube map set the answer is null.
    const MapData* map = (const MapData*)user;
    return map->cubeMap ? (HGrTexture)CubeMapFindNearest(map->cubeMap, point) : nullptr;
}

bool PropsKindCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->props);
    map->props = PropsCreate(&map->params);
    ASSERT(map->props);
    // The source is the map record and not the cube map set, because the set is made later and can
    // be freed on its own. Each call looks up the current pointer.
    PropsSetCubeMapSource(map->props, PropsCubeMapAt, map);
    return true;
}
void PropsKindDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->props);
    PropsDestroy(map->props);
    map->props = nullptr;
}
bool PropsKindLoad(uint32_t stage, const char16_t*, uint32_t type, uint32_t bytes, const void* data,
                   const char16_t* names, MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT_TEXT(type == MAP_TYPE_CLIENT, "Only clients can bloat client maps");
    ASSERT(!map->props);
    map->props = PropsImport(&map->params, bytes, data, names, 0);
    // A failed import leaves a null pointer, so the source is set only when there are props to
    // hold it.
    if (map->props) PropsSetCubeMapSource(map->props, PropsCubeMapAt, map);
    return map->props != nullptr;
}
bool PropsKindBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t* names,
                    MapBloatState* state, MsProgress* progress, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
    uint32_t mark = out->Count();
    // The conversion counts for nine tenths of the progress and the import for the last tenth.
    // Here the second part is begun and ended on failure too, which keeps the pairs matched
    // without a branch.
    MsProgressBegin(progress, 0.9f);
    bool ok = PropsBloat(bytes, data, names, progress, out);
    MsProgressEnd(progress);
    MsProgressBegin(progress, 0.1f);
    if (ok) {
        // As with the zones, an empty output means the source bytes are the final ones. A failed
        // import is not reported here: state->props is then null, and the path and sight steps
        // return false on it.
        bool copied = !MarkBytes(out, mark);
        state->props = PropsImport(&state->params, copied ? bytes : MarkBytes(out, mark),
                                   copied ? data : MarkDataOrNull(out, mark), names, 1);
    }
    MsProgressEnd(progress);
    return ok;
}

// --- Water, mission, path, environment, locations -----------------------------------------

bool WaterCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->water);
    map->water = MapWaterCreate();
    ASSERT(map->water);
    return true;
}
void WaterDestroy(uint32_t, MapData* map) {
    ASSERT(map->water);
    MapWaterDestroy(map->water);
    map->water = nullptr;
}
bool WaterLoad(uint32_t, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
               MsProgress*, MapData* map) {
    ASSERT(!map->water);
    // The environment's load takes this pointer, so water stands before it in the lists that hold
    // both.
    map->water = MapWaterLoad(bytes, data, names);
    return map->water != nullptr;
}

bool MissionCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    // The mission is stored inside the map record and not behind a pointer, so its table row has
    // no destroy operation.
    MapMissionCreate(&map->mission);
    return true;
}
bool MissionLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                 MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    return MapMissionRead(&map->mission, bytes, data);
}

bool PathKindCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->path);
    const float start[2] = {0.0f, 0.0f};
    map->path = PathCreate(map->params.navWords, 1, start);
    ASSERT(map->path);
    // The rectangle is no part of what PathCreate or the import is given, so both this and
    // PathKindLoad have to set it afterwards.
    PathSetMapRect(map->path, map->params.rect);
    return true;
}
void PathKindDestroy(uint32_t, MapData* map) {
    ASSERT(map->path);
    // The zones may hold a pointer to this path, so it is taken back before the path is freed. The
    // test covers server maps, whose list has no zones, and zones that were destroyed first and so
    // left a null pointer.
    if (map->zones) ZnSetPathData(map->zones, nullptr);
    PathFree(map->path);
    map->path = nullptr;
}
bool PathKindLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                  MsProgress* progress, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->path);
    map->path = PathDataImport(map->params.navWords, bytes, data, progress);
    // Leaves before the rectangle and the zones are touched, as neither step has a path to work
    // with.
    if (!map->path) return false;
    PathSetMapRect(map->path, map->params.rect);
    if (map->zones) ZnSetPathData(map->zones, map->path);  // the zones chunk comes first
    return true;
}
bool PathKindBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t*,
                   MapBloatState* state, MsProgress* progress, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
    // The path is bloated against the terrain and props built earlier in the same run. Their steps
    // do not report a failed import, so it is caught here. Zones and collision are handed on
    // without a test.
    if (!state->terrain || !state->props) return false;
    return PathDataBloat(MapParamsGetLevel(state->params), &state->params, state->params.flags, bytes, data, state->terrain,
                     state->props, state->zones, state->collision, progress, out);
}

bool EnvironmentCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    // The terrain has to be there first, even though only the parameters go into EnvCreate.
    ASSERT(map->terrain);
    map->environment = EnvCreate(&map->params);
    return true;
}
void EnvironmentDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->environment);
    EnvDestroy(map->environment);
    map->environment = nullptr;
}
bool EnvironmentLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
                     MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    // Terrain and water are passed by pointer as they stand at this moment, so both kinds are
    // placed before the environment in the lists.
    map->environment = EnvLoad(&map->params, bytes, data, names, map->terrain, map->water);
    if (!map->environment) return false;
    ASSERT(map->zones);
    // The zones were made earlier and cannot know the environment until now.
    ZnSetEnvironment(map->zones, map->environment);
    return true;
}

bool LocationsCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->locations);
    map->locations = LocCreate();
    ASSERT(map->locations);
    return true;
}
void LocationsDestroy(uint32_t, MapData* map) {
    ASSERT(map->locations);
    LocDestroy(map->locations);
    map->locations = nullptr;
}
bool LocationsLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                   MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->locations);
    map->locations = LocLoad(bytes, data);
    return map->locations != nullptr;
}
bool LocationsBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t*, MapBloatState*,
                    MsProgress*, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
    // Only the output is written. The state is left alone, so later steps get no locations from
    // it, unlike the terrain, zones, props and collision.
    return LocBloat(bytes, data, out);
}

// --- Collision, light, shore, sight, sound, cube maps, visibility, occluders, path engine --

bool CollisionCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->collision);
    map->collision = CollCreate();
    return true;
}
void CollisionDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->collision);
    CollDestroy(map->collision);
    map->collision = nullptr;
}
bool CollisionLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                   MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->collision);
    map->collision = CollLoad(bytes, data, 0);
    return map->collision != nullptr;
}
bool CollisionBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t*,
                    MapBloatState* state, MsProgress*, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type == MAP_TYPE_CLIENT || type == MAP_TYPE_EDIT_BLOATED, "Cannot bloat server collision data");
    uint32_t mark = out->Count();
    // The data is stored unchanged, and the collision is then read from the stored copy and not
    // from the source. The append has to come first, since the pointer is taken from the grown
    // array. An empty chunk adds nothing and makes the load get null with 0 bytes.
    out->Append(data, bytes);
    state->collision = CollLoad(MarkBytes(out, mark), MarkDataOrNull(out, mark), 1);
    return true;
}

bool LightCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    map->light = MapLightCreate();
    return true;
}
void LightDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->light);
    MapLightDestroy(map->light);
    map->light = nullptr;
}
bool LightLoad(uint32_t, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*, MsProgress*,
               MapData* map) {
    // MapLightRead fills a light set that already exists, so one is made before the chunk is read.
    map->light = MapLightCreate();
    if (MapLightRead(map->light, bytes, data)) return true;
    // A failed kind is not destroyed with those before it: free its lights here.
    MapLightDestroy(map->light);
    map->light = nullptr;
    return false;
}

bool ShoreCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->shore);
    // Shaped by the parameters alone, without wiring to the terrain or the water.
    map->shore = ShrCreate(&map->params);
    ASSERT(map->shore);
    return true;
}
void ShoreDestroy(uint32_t, MapData* map) {
    ASSERT(map->shore);
    ShrFree(map->shore);
    map->shore = nullptr;
}
bool ShoreLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
               MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->shore);
    map->shore = ShrLoad(&map->params, bytes, data, names);
    return map->shore != nullptr;
}

bool SightKindCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->sight);
    // The navWords value comes from the parameters in both create and load, so sight and path data
    // of one map are built with the same one.
    map->sight = SightCreate(map->params.navWords, &map->params);
    ASSERT(map->sight);
    return true;
}
void SightKindDestroy(uint32_t, MapData* map) {
    ASSERT(map->sight);
    SightDestroy(map->sight);
    map->sight = nullptr;
}
bool SightKindLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                   MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->sight);
    map->sight = SightImport(map->params.navWords, &map->params, bytes, data);
    return map->sight != nullptr;
}
bool SightKindBloat(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t*,
                    MapBloatState* state, MsProgress* progress, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT) return true;
    ASSERT_TEXT(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
    // Sight is bloated against the props of this run, and a props import that failed shows up here
    // as null. The zones go in untested, as a stored map may have none. No sight is kept in the
    // state afterwards.
    if (!state->props) return false;
    return SightBloat(&state->params, state->params.flags, bytes, data, state->props, state->zones, progress, out);
}

bool SoundCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    // The sound is made on top of the environment, so kind 9 stands before kind 18 in the lists.
    // SoundLoad takes no environment and has no such need.
    ASSERT(map->environment);
    map->sound = MapSoundCreate(&map->params, map->environment);
    return true;
}
void SoundDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->sound);
    MapSoundFree(map->sound);
    map->sound = nullptr;
}
bool SoundLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
               MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    map->sound = MapSoundLoad(&map->params, bytes, data, names);
    return map->sound != nullptr;
}

bool CubeMapKindCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    map->cubeMap = CubeMapCreate();
    return true;
}
void CubeMapKindDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->cubeMap);
    CubeMapDestroy(map->cubeMap);
    // PropsCubeMapAt tests this pointer on each call, so clearing it makes the props get null
    // instead of reading a freed set.
    map->cubeMap = nullptr;
}
bool CubeMapKindLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t* names,
                     MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    map->cubeMap = CubeMapImport(bytes, data, names);
    return map->cubeMap != nullptr;
}

// Makes nothing and still succeeds, so a null visData is a normal state of a finished map. Code
// that uses it has to test for that.
bool VisDataCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData*) { return true; }
void VisDataDestroy(uint32_t, MapData* map) {
    // Tests where the other destroy operations assert, because neither create nor load promises
    // that there is visibility data.
    if (map->visData) VisDataFree(map->visData);
    map->visData = nullptr;
}
bool VisDataKindLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                     MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    map->visData = VisDataLoad(&map->params, bytes, data);
    // Succeeds whatever VisDataLoad returned, so visibility data that gives no result does not
    // fail the map.
    return true;
}

bool OccludersKindCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    map->occluders = OccludersCreate();
    return true;
}
void OccludersKindDestroy(uint32_t stage, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(map->occluders);
    OccludersDestroy(map->occluders);
    map->occluders = nullptr;
}
bool OccludersKindLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                       MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    map->occluders = OccludersImport(bytes, data);
    return map->occluders != nullptr;
}

bool PathEngineCreate(const MathVec2*, uint32_t, uint32_t, MsProgress*, MapData* map) {
    ASSERT(!map->pathEngine);
    // An engine made here has been given no mesh. MapQueryAltitude therefore asks PeIsLoaded as
    // well as testing the pointer, and otherwise answers from the terrain and props.
    map->pathEngine = PeCreate();
    ASSERT(map->pathEngine);
    return true;
}
void PathEngineDestroy(uint32_t, MapData* map) {
    ASSERT(map->pathEngine);
    PeDestroy(map->pathEngine);
    map->pathEngine = nullptr;
}
bool PathEngineLoad(uint32_t stage, const char16_t*, uint32_t, uint32_t bytes, const void* data, const char16_t*,
                    MsProgress*, MapData* map) {
    MAP_STAGE_BLOAT_ONLY(stage);
    ASSERT(!map->pathEngine);
    // Takes the place of PathEngineCreate when the map brings a mesh; the assert keeps the two
    // from both filling the slot.
    map->pathEngine = PeCreateFromMesh(bytes, data);
    return map->pathEngine != nullptr;
}
bool PathEngineBloat(uint32_t stage, uint32_t, uint32_t bytes, const void* data, const char16_t*, MapBloatState*,
                     MsProgress*, Array<uint8_t>* out) {
    // The mesh is stored unchanged and nothing is built from it, since no later step takes it from
    // the state.
    if (stage == MAP_STAGE_BLOAT) out->Append(data, bytes);
    return true;
}

// The first number of each pair is a row of s_chunkInfo, so {12, 0} is the map parameters. The
// order carries the dependencies: props and zones (4, 3) and collision (14) come before terrain
// (2), then water (6), path (8), environment (9), and sound (18) after it. Moving an entry can
// trip an assert in a create or load operation, or hand a null pointer to the component's service.
constexpr MapKindEntry CLIENT_KINDS[] = {{0, 0},  {12, 0}, {4, 0},  {3, 0},  {14, 0}, {19, 0}, {2, 0},
                                         {7, 0},  {6, 0},  {8, 0},  {9, 0},  {10, 0}, {15, 0}, {16, 0},
                                         {17, 0}, {18, 0}, {20, 0}, {21, 0}, {22, 0}};
// The client list with kinds 1 and 13 added, both of which have no operations in s_chunkInfo. A
// change to the order above belongs here as well.
constexpr MapKindEntry EDIT_KINDS[] = {{0, 0},  {12, 0}, {1, 0},  {4, 0},  {3, 0},  {14, 0}, {19, 0},
                                       {2, 0},  {7, 0},  {6, 0},  {8, 0},  {9, 0},  {10, 0}, {15, 0},
                                       {16, 0}, {17, 0}, {18, 0}, {20, 0}, {21, 0}, {22, 0}, {13, 0}};
// Holds neither zones nor water, environment or other kinds for display, which is why the path
// operations test map->zones before using it. Props and terrain carry the flag for no
// dependencies.
constexpr MapKindEntry SERVER_KINDS[] = {
    {0, 0},  {12, 0}, {4, MAP_KIND_FLAG_NO_DEPENDENCIES}, {2, MAP_KIND_FLAG_NO_DEPENDENCIES}, {7, 0}, {8, 0}, {10, 0},
    {17, 0}, {22, 0}};

}  // namespace

// Indexed by kind number, so a row's position is its meaning: the obsolete and editor rows hold
// their places with null operations, and removing one would shift each kind after it. After the
// name come create, destroy, load and bloat. Any of them may be null, so a caller has to test
// before calling. Parameters and mission have no destroy because they live inside the map record.
const MapChunkInfo s_chunkInfo[MAP_KINDS] = {
    {"Header", nullptr, nullptr, HeaderLoad, nullptr},
    {"Editor (old)", nullptr, nullptr, nullptr, nullptr},
    {"Terrain", TerrainCreate, TerrainDestroy, TerrainLoad, TerrainBloat},
    {"Zones", ZonesCreate, ZonesDestroy, ZonesLoad, ZonesBloat},
    {"Props", PropsKindCreate, PropsKindDestroy, PropsKindLoad, PropsKindBloat},
    {"Obsolete (1)", nullptr, nullptr, nullptr, nullptr},
    {"Water", WaterCreate, WaterDestroy, WaterLoad, nullptr},
    {"Mission", MissionCreate, nullptr, MissionLoad, nullptr},
    {"Path", PathKindCreate, PathKindDestroy, PathKindLoad, PathKindBloat},
    {"Environment", EnvironmentCreate, EnvironmentDestroy, EnvironmentLoad, nullptr},
    {"Locations", LocationsCreate, LocationsDestroy, LocationsLoad, LocationsBloat},
    {"Obsolete (2)", nullptr, nullptr, nullptr, nullptr},
    {"Map Parameters", ParamsCreate, nullptr, ParamsLoad, ParamsBloat},
    {"Editor", nullptr, nullptr, nullptr, nullptr},
    {"Collision", CollisionCreate, CollisionDestroy, CollisionLoad, CollisionBloat},
    {"Light", LightCreate, LightDestroy, LightLoad, nullptr},
    {"Shore", ShoreCreate, ShoreDestroy, ShoreLoad, nullptr},
    {"Sight", SightKindCreate, SightKindDestroy, SightKindLoad, SightKindBloat},
    {"Sound", SoundCreate, SoundDestroy, SoundLoad, nullptr},
    {"CubeMap", CubeMapKindCreate, CubeMapKindDestroy, CubeMapKindLoad, nullptr},
    {"VisData", VisDataCreate, VisDataDestroy, VisDataKindLoad, nullptr},
    {"Occluders", OccludersKindCreate, OccludersKindDestroy, OccludersKindLoad, nullptr},
    {"PathEngine", PathEngineCreate, PathEngineDestroy, PathEngineLoad, PathEngineBloat},
};

// One row per map type, indexed by type number: its kind list, the length of that list and its
// stage. The second and fourth rows share the editing list and differ only in stage, raw against
// bloated. Taking the length with arrsize keeps it right when a list changes.
const MapTypeInfo s_mapTypeInfo[MAP_TYPES] = {
    {CLIENT_KINDS, arrsize(CLIENT_KINDS), MAP_STAGE_BLOAT, 3},
    {EDIT_KINDS, arrsize(EDIT_KINDS), MAP_STAGE_RAW, 1},
    {SERVER_KINDS, arrsize(SERVER_KINDS), MAP_STAGE_BLOAT, 1},
    {EDIT_KINDS, arrsize(EDIT_KINDS), MAP_STAGE_BLOAT, 1},
};
