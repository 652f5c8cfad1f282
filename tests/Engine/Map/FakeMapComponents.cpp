// Link-time stand-ins for every component the map record builds: each operation writes
// "<verb> <component>" to the call log, and a test can make one component's load or import
// come out null. Compiled with the map record's own sources (MapWater.cpp left out).
#include "FakeMapComponents.h"

#include <cstring>

#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Locations/LocApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/PathEngine/Pe.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnTexFile.h"
#include "Engine/Map/Zones/Zn.h"

// Calls are appended in the order the map record makes them, so a test can compare build, wiring
// and teardown order as plain strings. The functions here only append; a test that runs several
// cases has to clear the log between them.
std::vector<std::string> g_mapCalls;
// Compared with the bare component name, so "Zones" works and "load Zones" does not. It holds one
// name, so one component can fail at a time.
std::string g_mapFailing;

namespace {

// Logs the call, then returns a value-initialized object that the caller owns and later hands to
// the matching destroy function, which deletes it through Gone.
template <typename T>
T* Made(const char* verb, const char* name) {
    // Logged before the failure check, so a load that comes out null still leaves its line and a
    // test can see that it was tried.
    g_mapCalls.push_back(std::string(verb) + " " + name);
    // Creation is exempt: with g_mapFailing set to "Props", "import Props" gives null while
    // "create Props" still gives an object. That lets a test follow a failed load with a fresh
    // component.
    if ((std::strcmp(verb, "load") == 0 || std::strcmp(verb, "import") == 0) && g_mapFailing == name) return nullptr;
    return new T{};
}
// Deletes what Made allocated. A null object is harmless to delete but still logs its line, so the
// log shows the call and not whether there was something to free.
template <typename T>
void Gone(const char* name, T* object) {
    g_mapCalls.push_back(std::string("destroy ") + name);
    delete object;
}
// For operations that neither make nor free a component, such as wiring two of them together.
void Note(const std::string& line) { g_mapCalls.push_back(line); }

}  // namespace

// The map reads its parameters with the terrain's rule for the rectangles it covers.
bool TrnImportFits(const MathRect* rect) {
    // A NaN corner makes a comparison false, so such a rectangle is refused, while one of zero
    // width passes. The cast comes before the multiplication so that the area is computed in
    // double. The limit is inclusive: 4096 by 4096 cells of 96 units, or 262144 by 64, lies
    // exactly on it.
    return rect->x1 - rect->x0 >= 0 && rect->y1 - rect->y0 >= 0 &&
           (double)(rect->x1 - rect->x0) * (rect->y1 - rect->y0) <= 16777216.0 * 96 * 96;
}
TrnTerrain* TrnCreate(const MathRect*, uint32_t) { return Made<TrnTerrain>("create", "Terrain"); }
// Logged with the verb "load" although the function is an import, so a test has to expect "load
// Terrain".
TrnTerrain* TrnImport(const MapParams*, uint32_t, uint32_t, const void*, const char16_t*, MsProgress*) {
    return Made<TrnTerrain>("load", "Terrain");
}
void TrnDestroy(TrnTerrain* terrain) { Gone("Terrain", terrain); }
// Reports success without a log line and without touching the output array, so the caller goes on
// with whatever the array held before.
bool TrnBloat(MapBloatState*, uint32_t, const void*, MsProgress*, Array<uint8_t>*) { return true; }

ZnZones* ZnCreate(const MapParams*, uint32_t) { return Made<ZnZones>("create", "Zones"); }
ZnZones* ZnLoad(const MapParams*, uint32_t, uint32_t, const void*, const char16_t*) {
    return Made<ZnZones>("load", "Zones");
}
bool ZnBloat(MapBloatState*, uint32_t, uint32_t, const void*, Array<uint8_t>*) { return true; }
void ZnFree(ZnZones* zones) { Gone("Zones", zones); }
// Logs even when the terrain is null, unlike the path wiring below.
void ZnSetTerrain(ZnZones*, TrnTerrain*) { Note("wire Zones Terrain"); }
// A null path leaves no line, so clearing the link cannot be mistaken in the log for wiring it.
void ZnSetPathData(ZnZones*, const PathState* path) {
    if (path) Note("wire Zones Path");
}
void ZnSetEnvironment(ZnZones*, Environment*) { Note("wire Zones Environment"); }

PropsSet* PropsCreate(const MapParams*) { return Made<PropsSet>("create", "Props"); }
// Uses the verb "import", which Made lets fail just like "load".
PropsSet* PropsImport(const MapParams*, uint32_t, const void*, const char16_t*, uint32_t) {
    return Made<PropsSet>("import", "Props");
}
bool PropsBloat(uint32_t, const void*, const char16_t*, MsProgress*, Array<uint8_t>*) { return true; }
void PropsDestroy(PropsSet* props) { Gone("Props", props); }
// The callback is dropped: it is neither stored nor called, and no line is logged.
void PropsSetCubeMapSource(PropsSet*, PropsCubeMapProc, void*) {}

PathState* PathCreate(const uint32_t*, uint32_t, const float*) { return Made<PathState>("create", "Path"); }
PathState* PathDataImport(const uint32_t*, uint32_t, const void*, MsProgress*) {
    return Made<PathState>("load", "Path");
}
// The one conversion here that logs, because it takes the terrain, props, zones and collision as
// inputs; the line shows where it falls among their loads. The output array stays untouched.
bool PathDataBloat(uint32_t, const MapParams*, uint32_t, uint32_t, const void*, TrnTerrain*, PropsSet*, ZnZones*,
                   CollData*, MsProgress*, Array<uint8_t>*) {
    Note("bloat Path");
    return true;
}
void PathFree(PathState* path) { Gone("Path", path); }
void PathSetMapRect(PathState*, const MathRect&) {}
// The walking queries find nothing: this test is about what the map builds, not paths.
void PathQueryFind(PathState*, const PathPosition&, const PathPosition&, float, uint32_t, uint32_t* count,
                   PathPosition*) {
    *count = 0;
}
// Succeeds with a count of zero. The position buffer is not written, so a caller may read no entry
// from it.
bool PathQueryDirection(PathState*, const PathPosition&, const MathVec2&, float, uint32_t, uint32_t, uint32_t* count,
                        PathPosition*) {
    *count = 0;
    return true;
}
bool PathIsWalkable(PathState*, const MathRect&, const PathPosition&) { return false; }
bool PathIsNearPathData(PathState*, const PathPosition&) { return false; }
bool PathDataIsCurrent(const PathState*) { return true; }
// Returns zero and leaves both output pointers unwritten, so their contents are whatever the
// caller put there.
float PathQueryObstacle(PathState*, const MathRect&, const MathVec2&, const MathVec2&, float, const MathRect&,
                        MathVec2*, float*) {
    return 0.0f;
}

SightSet* SightCreate(const uint32_t*, const MapParams*) { return Made<SightSet>("create", "Sight"); }
SightSet* SightImport(const uint32_t*, const MapParams*, uint32_t, const void*) {
    return Made<SightSet>("load", "Sight");
}
bool SightBloat(const MapParams*, uint32_t, uint32_t, const void*, PropsSet*, ZnZones*, MsProgress*, Array<uint8_t>*) {
    return true;
}
void SightDestroy(SightSet* sight) { Gone("Sight", sight); }

PeHolder* PeCreate() { return Made<PeHolder>("create", "PathEngine"); }
PeHolder* PeCreateFromMesh(uint32_t, const void*) { return Made<PeHolder>("load", "PathEngine"); }
void PeDestroy(PeHolder* holder) { Gone("PathEngine", holder); }
// Answers 0 even for a holder that came from PeCreateFromMesh, so callers that ask first see no
// loaded mesh.
int PeIsLoaded(const PeHolder*) { return 0; }
void PeFindPath(const PeHolder*, const PePosition&, const PePosition&, uint32_t, uint32_t, uint32_t* count,
                PePosition*) {
    *count = 0;
}
void PeMoveAlong(const PeHolder*, const PePosition&, float, float, uint32_t, uint32_t, uint32_t* count, PePosition*) {
    *count = 0;
}

ShrShore* ShrCreate(const MapParams*) { return Made<ShrShore>("create", "Shore"); }
ShrShore* ShrLoad(const MapParams*, uint32_t, const void*, const char16_t*) { return Made<ShrShore>("load", "Shore"); }
void ShrFree(ShrShore* shore) { Gone("Shore", shore); }

CubeMapSet* CubeMapCreate() { return Made<CubeMapSet>("create", "CubeMap"); }
CubeMapSet* CubeMapImport(uint32_t, const void*, const char16_t*) { return Made<CubeMapSet>("load", "CubeMap"); }
void CubeMapDestroy(CubeMapSet* cubeMaps) { Gone("CubeMap", cubeMaps); }
HHandle CubeMapFindNearest(CubeMapSet*, const float*) { return nullptr; }

OccluderSet* OccludersCreate() { return Made<OccluderSet>("create", "Occluders"); }
OccluderSet* OccludersImport(uint32_t, const void*) { return Made<OccluderSet>("load", "Occluders"); }
void OccludersDestroy(OccluderSet* occluders) { Gone("Occluders", occluders); }

MapSoundSet* MapSoundCreate(const MapParams*, Environment*) { return Made<MapSoundSet>("create", "Sound"); }
MapSoundSet* MapSoundLoad(const MapParams*, uint32_t, const void*, const char16_t*) {
    return Made<MapSoundSet>("load", "Sound");
}
void MapSoundFree(MapSoundSet* sound) { Gone("Sound", sound); }

Environment* EnvCreate(const MapParams*) { return Made<Environment>("create", "Environment"); }
Environment* EnvLoad(const MapParams*, uint32_t, const void*, const char16_t*, TrnTerrain*, MapWaterSurface*) {
    return Made<Environment>("load", "Environment");
}
void EnvDestroy(Environment* environment) { Gone("Environment", environment); }

CollData* CollCreate() { return Made<CollData>("create", "Collision"); }
// The parse flag picks the logged verb: nonzero gives "import Collision", zero gives "load
// Collision". Either one comes out null when g_mapFailing is "Collision".
CollData* CollLoad(uint32_t, const void*, uint32_t parse) {
    return Made<CollData>(parse ? "import" : "load", "Collision");
}
void CollDestroy(CollData* collision) { Gone("Collision", collision); }

Locations* LocCreate() { return Made<Locations>("create", "Locations"); }
Locations* LocLoad(uint32_t, const void*) { return Made<Locations>("load", "Locations"); }
// Appends the input bytes unchanged, so the load that follows receives data of the same length,
// and anything already in the array stays in front.
bool LocBloat(uint32_t bytes, const void* data, Array<uint8_t>* out) {
    out->Append(data, bytes);
    return true;
}
void LocDestroy(Locations* locations) { Gone("Locations", locations); }

MapWaterSurface* MapWaterCreate() { return Made<MapWaterSurface>("create", "Water"); }
MapWaterSurface* MapWaterLoad(uint32_t, const void*, const char16_t*) { return Made<MapWaterSurface>("load", "Water"); }
void MapWaterDestroy(MapWaterSurface* water) { Gone("Water", water); }

// What the record asks of the parts of the map left out of this test: the visibility reset
// before a load, the VisData chunk's height offset, the sound system's line query and the
// terrain texture conversion of downloads.
void MapVisReset() {}
void MapVisReleaseDebug() {}
void MapVisSetHeightOffset(float) {}
// A fraction of 1 with a result of 0 reports a line that reaches its far end without a hit.
int MapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    *fraction = 1.0f;
    return 0;
}
// Reports failure and writes nothing, so a caller gets no converted texture from it.
bool TrnTexFileBloat(uint32_t, const void*, Array<uint8_t>*) { return false; }
