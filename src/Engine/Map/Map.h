// The map front end: the current map of the game (context slot 5), loaded by file name
// and unloaded, and the conversion of downloaded map files into the form the map reads.
// Game thread, except where a function says otherwise.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Services/MsProgress.h"

struct MapData;

// --- Loading ----------------------------------------------------------------------------------

// Makes the named map current and returns true: a map that cannot be read ("(null)", a
// missing or broken file) gives the 6144 x 6144 empty map ("Creating default map"). The
// previous map stays current until the new one is complete, then is destroyed. The
// callback (may be null) hears the load's progress as a fraction.
bool MapLoad(const char16_t* fileName, MsProgressProc callback, void* userValue);
// Stops every sound with a 500 ms fade, destroys the current map and leaves none.
void MapUnload();
// The current map, or null.
MapData* MapGetCurrent();
// The current map for operations that need one (fatal without: "map").
MapData* MapRequireCurrent();

// --- Downloads ------------------------------------------------------------------------------

// Bloats a downloaded client map file (chunk-file type 3) and writes the result into stream
// 1 of archive file fileId; out (a scratch array when null) keeps the written bytes. Any one
// thread at a time. False when a chunk cannot be bloated or the stream cannot be written.
bool MapBloatFile(uint32_t fileId, uint32_t bytes, const void* data, Array<uint8_t>* out, MsProgressProc callback,
                  void* userValue);
// Converts a downloaded terrain texture (a 256 x 256 DXT3 image) into the terrain's tile
// form, appended to newData, which then begins with the image as an "attx" file. False,
// logged, with newData as it was, when the image does not read or convert: the received
// bytes stay as they came. Any thread.
bool MapBloatTerrainTexture(uint32_t bytes, const void* data, Array<uint8_t>* newData);

// --- Queries ------------------------------------------------------------------------------------

// 1 while a current map exists, else 0.
int MapIsCreated();
// Non-zero when the current map's path data say they no longer match what they were built
// from (the server's map); 0 without a map or path data.
int MapPathMismatch();
// Non-zero when the segment from..to is blocked by a placed prop or, with flag 0x10, by the
// terrain; *fraction tells where along it (0..1) the nearer blocker lies. Equal end points
// give 0. `propParam` is the prop test's parameter (MapLineTest with the fraction as its
// distance).
int MapQueryLine(const float from[3], const float to[3], uint32_t queryFlags, float* fraction, float propParam);

// --- Map state ------------------------------------------------------------------------------

uint32_t MapGetId();
void MapSetId(uint32_t id);
// Element 0 a map chunk (3072 x 3072), 1 a terrain cell (96 x 96); fatal for 2 or more
// ("element < MAP_ELEMENTS").
void MapGetElementSize(MathVec2* size, uint32_t element);
// Suspend: budget 1 for the terrain, props, zones and map sounds paused; resume undoes it
// and lets the terrain update again. Nothing without a map.
void MapSuspend();
void MapResume();
// The map's cinematic mode (nothing without a current map).
void MapCinematicBegin();
void MapCinematicEnd();
// Terrain updates on (nonzero) or off, for a cut-scene that holds the ground still.
void MapSetTerrainSwitch(uint32_t on);

// --- Preferences -----------------------------------------------------------------------------

enum MapPref : uint32_t {
    MAP_PREF_VIS_DEBUG = 0,    // visibility debug drawing, 0 or 1
    MAP_PREF_REFLECTIONS = 1,  // 0 to 3, handed to the terrain too
    MAP_PREF_TEX_QUALITY = 2,  // 0 to 4, held by the terrain
    MAP_PREF_DETAIL = 3,       // the detail mode, 0 or 1 (set only)
    MAP_PREFS = 4
};
// Get: fatal for another pref than 0 to 2 ("No valid case for switch variable 'pref'").
// Set: other prefs are ignored; the detail mode is applied only when it changes.
uint32_t MapGetPref(uint32_t pref);
void MapSetPref(uint32_t pref, uint32_t value);
// The detail mode's multipliers as last applied: fog, zones, props, terrain window, terrain
// level of detail.
struct MapDetailScales {
    float fog;
    float zones;
    float props;
    float terrainWindow;
    float terrainLod;
};
void MapGetDetailScales(MapDetailScales* out);
// The terrain preferences brought to the current terrain (nothing without a map); the
// terrain's budget (0 to 2), updates on or off, and its debug model.
void MapApplyTerrainPrefs();
void MapSetTerrainBudget(uint32_t index);
void MapEnableTerrainUpdate(uint32_t enable);
void MapToggleTerrainDebug();
// Shows or hides the path data's debug model (outline walls and obstacle spheres) in one
// colour (ARGB); nothing without a map or path data.
void MapTogglePathDebug(uint32_t colour);

// --- Props, environment, water -------------------------------------------------------------

// The prop with that id, when there is one, takes the state, animation, colour record or
// value; unknown ids do nothing.
// Other names of these entry points, as the game clients know them: MapPropAnimate is
// MapSetPropAnimation, MapPropTint MapSetPropColor, MapPropClearTint MapSetPropValue (layer, 0),
// MapPropSetPathSection MapSetPropPlaneEnabled and MapPropSetSightState MapSightSet.
void MapSetPropState(uint32_t propId, uint32_t value);
// The prop's state with the texture callback that paints it (the game's team texture): the
// callback becomes the props' state effect, and a non-zero value (a team token) switches it
// on for the prop with the value as its user data, 0 off.
typedef void (*MapPropTextureProc)(HGrTexture texture, uint32_t userData, uint32_t flag);
void MapPropSetTextureCallback(uint32_t propId, uint32_t on, MapPropTextureProc callback);
void MapSetPropAnimation(uint32_t propId, uint32_t value, uint32_t flags);
void MapSetPropColor(uint32_t propId, const uint32_t* record);
void MapSetPropValue(uint32_t propId, uint32_t a, uint32_t b);
// The props' debug display mode steps on; the name (model file) of the prop at an index
// (fatal past the props: "propIndex < props->propArray.Count()").
void MapCyclePropVisMode();
const char16_t* MapGetPropName(uint32_t index);
// The prop a ray from origin along direction (t in units of direction) meets nearest
// within 25000, tested on its bounding cylinder and then its drawn models: 1 with its
// index and the point met (when asked), else 0 with index -1.
int MapPickProp(const MathVec3& origin, const MathVec3& direction, MathVec3* point, int32_t* index);
// The line-of-sight state of a keyed placement (1 and 2 switch the solids flagged 0x1 and
// 0x2 on, 0 both off); nothing without a map or sight data.
void MapSightSet(uint32_t propId, uint32_t state);
// Type 0 the current light zone's group, 1 the global one; fatal for another type ("No
// valid case for switch variable 'type'").
struct EnvLightGroup;
void MapGetLightGroup(uint32_t type, EnvLightGroup* out);
void MapSelectLightZone(uint32_t zone);
// What the agents' shadows read of the environment: kind 1 the sun's elevation (radians
// above the horizon), kind 0 the ambient colour (bytes blue, green, red) with its intensity
// and a darkness bias; fatal for another kind ("No valid case for switch variable 'type'").
// Without a map: a sun at 60 degrees and a mid-grey ambient of intensity 1.
struct MapEnvironment {
    float sunElevation;
    uint8_t ambient[3];
    float factor[2];
};
void MapGetEnvironment(uint32_t type, MapEnvironment* out);
// The mission protocol's environment effects: a fade from tag a to tag b, and the fireworks
// show (six archive paths: four textures, the sky texture and the sound) with its palette
// mode; nothing without a map.
void MapEnvFade(uint32_t a, uint32_t b, float seconds);
void MapEnvFireworksStart(const char16_t* const paths[6], uint32_t mode);
void MapEnvFireworksStop();
float MapGetWaterLevel();
// The current environment's water mode.
uint32_t MapGetWaterMode();
// The terrain's 16-bit tile slot values by tile byte (their atlas places), *count of them;
// none (null, 0) before the terrain's tile set is made.
const uint16_t* MapGetTerrainTileSlots(uint32_t* count);
// The map's mission start points of a type (0 to 2; fatal past them: "type <
// MAP_MISSION_START_TYPES"): one by index (null past the count) and their count.
struct MapMissionStart;
const MapMissionStart* MapGetMissionStart(uint32_t type, uint32_t index);
uint32_t MapGetMissionStartCount(uint32_t type);
// The map's mission camera ("map": a current map is needed).
void MapGetMissionCamera(float eye[3], float target[3]);
// The terrain's tile surface values.
const uint32_t* MapGetTileSurfaces(uint32_t* count);

// --- Cube maps, occluders -----------------------------------------------------------------

// Kind 1: a new handle to the first cube map's texture when its flag bit 0 is set; anything
// else, or no map, null.
HHandle MapGetCubeMap(uint32_t kind);
// The texture of the cube map nearest the point, or the set's grey one; the map keeps the
// handle (duplicate it to hold on to it).
HHandle MapGetNearestCubeMap(const MathVec3& point);
// The composite models' reflections: MapGetCubeMap's answer for the index; null without a
// map.
HHandle MapGetEnvironmentCube(uint32_t index);
// Logs that drawing the occluders is for development builds only.
void MapLogOccluders();

// --- The path-map overlay on the terrain --------------------------------------------------

// Shows the path finder's blocked cells in red over the terrain, or hides them again.
void MapToggleTerrainOverlay();
// Resamples a byte mask (non-zero blocked) onto a larger power-of-two RGB565 image: equal
// sizes give 0x7800 or 0; otherwise each pixel's red level (0-15, top 5 bits) is the share
// of blocked area under it. Fatal: a smaller or non-power-of-two destination
// ("dstDims.x >= srcDims.x && dstDims.y >= srcDims.y", "MathIsPow2(dstDims.x) &&
// MathIsPow2(dstDims.y)").
void MapResampleMask(const uint32_t srcDims[2], const uint8_t* src, const uint32_t dstDims[2], uint16_t* dst);

// --- The frame -----------------------------------------------------------------------------

// Per frame before drawing: moves sounds, environment, shore, visibility, terrain, props,
// zones and the sound listener to the camera, in that order, and keeps the camera; *dir the
// unit view direction.
void MapUpdate(float time, const MathVec3& eye, const MathVec3& target, const MathVec3& up, MathVec3* dir);
// Once per frame after MapUpdate, before the main pass: the water's reflection, when water
// is in view and the environment asks for it. extra: models the caller adds to it.
void MapRenderReflection(float time, uint32_t extraCount, const HGrModel* extra);
// The map's models of the main pass appended to models; with clear, whether to clear the
// target first and with which colour. Fatal: no models ("models"), clear without its colour
// ("!clear || clearColor").
void MapGatherModels(float time, Array<HGrModel>* models, Array<HGrModel>* extra, uint32_t* clear,
                     uint32_t* clearColor);
// The map from another camera into renderTarget (null: through post-processing); the
// frame's camera is back in place afterwards.
void MapRenderView(const MathVec3& eye, const MathVec3& target, const MathVec3& up, HGrTexture renderTarget);
