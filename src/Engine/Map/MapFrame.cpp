/*
 * Runs the current map's frame: MapUpdate brings the components to a new camera and caches that
 * camera, MapRenderReflection draws the mirrored scene for the water, and MapGatherModels lists
 * the models of the main pass. The last two take the camera and the water visibility from the
 * record, so they show what MapUpdate last stored and must follow it. MapRenderView goes through
 * the whole sequence for another camera, then updates again for the old one. The record's
 * renderModels list is scratch space that must be empty when a reflection or a view begins.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Map/Shore/ShrFrame.h"
#include "Engine/Map/Sound/MapSoundFrame.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnServices.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Map/Zones/ZnFrame.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/Snd.h"

// The map's frame: the per-frame update of every component, the reflection pass, the
// models of the main pass and the drawing of the map from another camera.

namespace {

// The farthest the sound listener may be from the camera's target while the map is not suspended.
constexpr float MAP_LISTENER_REACH = 360.0f;
constexpr uint32_t MAP_OCCLUDER_CORNERS = 4;
constexpr uint32_t MAP_LIGHT_ZONE_SKY = 2;

// The terrain sits below the map: it reads the map's chunk visibility (level 4, a bit per
// chunk) and cube maps through these.
const TrnMapServices s_terrainServices = {
    [](uint32_t view) { return MapVisGetLevel(view, 4, nullptr); },
    [](const MathVec3& point) { return MapGetNearestCubeMap(point); },
};

MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const MathVec3& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

// These three return copies, so MapRenderView can pass them to MapUpdate although that overwrites
// map->camera.
MathVec3 CachedEye(const MapData* map) { return {map->camera[0], map->camera[1], map->camera[2]}; }
MathVec3 CachedTarget(const MapData* map) { return {map->camera[3], map->camera[4], map->camera[5]}; }
MathVec3 CachedUp(const MapData* map) { return {map->camera[6], map->camera[7], map->camera[8]}; }

// Replaces the current view transform, so both users push it before and pop it after.
void SetView(const MathVec3& eye, const MathVec3& target, const MathVec3& up) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

// The occluders near the cached eye go to the device's occlusion culling; the models
// gathered so far (from `first` on) get the current frustum. The culling takes quads, so an
// occluder of any other point count is left out.
void CullModels(MapData* map, Array<HGrModel>* models, uint32_t first) {
    Array<MathVec3> points;
    Array<uint32_t> pointCounts;
    Array<MathVec3> corners;
    uint32_t count = 0;
    if (map->occluders) OccludersQuery(map->occluders, CachedEye(map), &points, &count, &pointCounts);
    const MathVec3* at = points.Ptr();
    // The pointer moves on by each occluder's own point count, also for one that is left out.
    // Counts of 4, 3, 4 put it at 0, 4 and 7, and the two quads are packed as 8 corners.
    for (uint32_t i = 0; i < pointCounts.Count(); at += pointCounts[i++])
        if (pointCounts[i] == MAP_OCCLUDER_CORNERS) corners.AddN(at, MAP_OCCLUDER_CORNERS);
    // The corners are contiguous, so each four of them can be read as one quad. With none, the
    // call is still made with a count of 0.
    GrTransformSetOccluders(corners.Count() / MAP_OCCLUDER_CORNERS,
                            reinterpret_cast<const MathVec3(*)[MAP_OCCLUDER_CORNERS]>(corners.Ptr()));
    if (models->Count() > first) GrModelsSetFrustum(models->Count() - first, models->Ptr() + first);
}

// The water surface moves with the blended water parameters and tells the environment
// whether its reflection is wanted.
void UpdateWater(MapData* map, float time, const MathVec3& target) {
    EnvWaterBlock block;
    uint8_t sunColour[3];
    EnvGetWaterBlock(map->environment, &block, sunColour);
    MapWaterParams params = {block.level, block.extent, {}, block.windX, block.windY, block.colour0, block.colour1};
    for (uint32_t i = 0; i < 9; ++i) params.value[i] = block.value[i];
    MathVec3 sun;
    EnvGetLightDirection(map->environment, &sun);
    MapWaterSetPatternTexture(map->water, block.pattern);
    MapWaterSetPerturbationTexture(map->water, block.perturbation);
    // The answer is stored in the environment, where MapRenderReflection reads it to decide
    // whether to draw at all.
    uint32_t feedback = 0;
    MapWaterUpdate(map->water, time, target, sun, sunColour, params, &feedback);
    EnvSetWaterFeedback(map->environment, feedback);
}

}  // namespace

// The order follows who needs what: the environment comes first because water, terrain and shore
// take water or light values from it, and visibility is refreshed before terrain, props and zones
// read it. The direction goes back through dir and is also used here for the environment and the
// listener.
void MapUpdate(float time, const MathVec3& eye, const MathVec3& target, const MathVec3& up, MathVec3* dir) {
    MapData* map = MapRequireCurrent();
    // Both passes hand this number to props and zones, so the reflection and the main pass of one
    // update carry the same count.
    ++map->frameCount;
    if (map->sound) MapSoundUpdate(map->sound, target);
    MathVec3 view = Sub(target, eye);
    // An eye on its target has distance 0; the direction is then zero, which avoids a division by
    // zero.
    float distance = Length(view);
    *dir = distance > 0.0f ? MathVec3{view.x / distance, view.y / distance, view.z / distance} : MathVec3{0, 0, 0};
    EnvUpdate(map->environment, map->water, time, target, *dir);
    if (map->water) UpdateWater(map, time, target);
    if (map->shore) ShrUpdate(map->shore, time, MapWaterGetLevel(map->water), eye);
    uint32_t changed = 0, waterVisible = 0;
    MapVisUpdate(eye.x, eye.y, eye.z, -EnvGetWaterLevel(map->environment), &changed, &waterVisible);
    // The water bit is set or cleared anew on every update while the other bits are kept. The
    // reflection, the shore and the water surface are left out when it is clear.
    map->renderFlags = waterVisible ? map->renderFlags | MAP_RENDER_WATER : map->renderFlags & ~MAP_RENDER_WATER;
    // Applies to the first update and to both updates of MapRenderView, which clears the flag. It
    // has to follow MapVisUpdate so that the readers below get its result.
    if (!(map->updateFlags & MAP_UPDATE_RAN)) MapVisSetAll();
    if (!(map->updateFlags & MAP_UPDATE_SCENE_ENDED)) {
        // Once per map: the device's queues are flushed and its objects made again after the
        // load's uploads, and the post-processing notices by the count. Without a device
        // there is nothing to end.
        if (GrDeviceIsCreated()) GrDeviceReset(nullptr);
        // Set with or without a device, so a device created later does not bring on the reset
        // here.
        map->updateFlags |= MAP_UPDATE_SCENE_ENDED;
    }
    EnvLightGroup light;
    EnvGetLightGroup(map->environment, &light);
    MathVec3 sun;
    EnvGetLightDirection(map->environment, &sun);
    if (map->terrain)
        TrnSetLightColours(map->terrain, light.lightColour, light.lightIntensity, light.dualColour, light.dualIntensity,
                           sun);
    if (map->shore)
        ShrSetLighting(map->shore, sun, light.lightColour, light.lightIntensity, light.dualColour, light.dualIntensity);
    // Gives 0 only when an update has already run and the visibility changed in this one. A first
    // update gives 1, and so does a later one without a change.
    uint32_t runTasks = (map->updateFlags & MAP_UPDATE_RAN) && changed ? 0 : 1;
    if (map->terrain) {
        // Set before TrnUpdateFrame so that the terrain has its callbacks in place; the table is
        // static and outlives the call.
        TrnSetMapServices(&s_terrainServices);
        TrnUpdateFrame(map->terrain, eye, target, runTasks);
    }
    if (map->props) {
        // The props choose the visibility level they work with, and get it for 0 and 1, the same
        // numbers that the main pass and the reflection give to PrRender.
        const uint32_t level = PrGetVisLevel(map->props);
        PrUpdate(map->props, eye, target, EnvGetViewDistance(map->environment), MapVisGetLevel(0, level, nullptr),
                 MapVisGetLevel(1, level, nullptr));
    }
    if (map->zones) {
        IZones::VisMaps vis{};
        for (uint32_t kind = 0; kind < 2; ++kind)
            for (uint32_t level = 0; level < MAP_VIS_LEVELS; ++level)
                vis.begin[kind][level] = MapVisGetLevel(kind, level, &vis.end[kind][level]);
        ZnUpdate(map->zones, eye, target, &vis);
    }
    // The listener follows the camera but stays within earshot of what it looks at.
    MathVec3 listener = eye;
    // At distance 1000 the listener sits 360 short of the target, 640 ahead of the eye. At 360 or
    // less, or while the map is suspended, it stays at the eye.
    if (!map->suspended && distance > MAP_LISTENER_REACH)
        listener = {target.x - dir->x * MAP_LISTENER_REACH, target.y - dir->y * MAP_LISTENER_REACH,
                    target.z - dir->z * MAP_LISTENER_REACH};
    const float position[3] = {listener.x, listener.y, listener.z};
    const float front[3] = {dir->x, dir->y, dir->z};
    SndSetListener(position, front);
    SndUpdate();
    const float camera[9] = {eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z};
    bool moved = false;
    // The comparison is exact over all nine values, so a change of the up vector alone also
    // counts. This function only raises cameraChanged and does not lower it when the camera rests.
    for (uint32_t i = 0; i < 9; ++i) moved = moved || camera[i] != map->camera[i];
    if (moved) {
        map->overlays.cameraChanged = 1;
        for (uint32_t i = 0; i < 9; ++i) map->camera[i] = camera[i];
    }
    // Set near the end because the tests above must still see whether an earlier update had run.
    map->updateFlags |= MAP_UPDATE_RAN;
    if (MapGetPref(MAP_PREF_VIS_DEBUG) == 1) MapVisBuildDebug();
}

void MapRenderReflection(float time, uint32_t extraCount, const HGrModel* extra) {
    MapData* map = MapRequireCurrent();
    if (!(map->renderFlags & MAP_RENDER_WATER) || !EnvGetWaterFeedback(map->environment)) return;
    uint32_t waterFlags = EnvGetWaterFlags(map->environment);
    GrTransformPush(GR_TRANSFORM_VIEW);
    float w = MapWaterGetLevel(map->water);
    MathVec3 eye = CachedEye(map), target = CachedTarget(map);
    // Mirrors the height about the water level w, which equals 2w - z: with w at 10, an eye at 50
    // goes to -30. x and y stay the same.
    MathVec3 mirroredEye = {eye.x, eye.y, w - (eye.z - w)};
    MathVec3 mirroredTarget = {target.x, target.y, w - (target.z - w)};
    const MathVec3 down = {0.0f, 0.0f, -1.0f};
    SetView(mirroredEye, mirroredTarget, down);
    MathVec3 ray = Sub(mirroredTarget, mirroredEye);
    float length = Length(ray);
    if (length > 0.0f) ray = {ray.x / length, ray.y / length, ray.z / length};
    ModelViewSet(mirroredEye.x, mirroredEye.y, mirroredEye.z, ray.x, ray.y, ray.z);
    // The list is shared, so the reflection has to be drawn before MapRenderView gathers the main
    // pass into it. It is emptied again below.
    ASSERT_TEXT(!map->renderModels.Count(), "!map->renderModels.Count()");
    // At 0 only the environment is reflected. 1 adds terrain if bit 4 of the water flags is set; 2
    // also adds the extra models for bit 1, and props and zones for bit 2. 3 adds all of them
    // whatever the flags say.
    uint32_t quality = MapGetPref(MAP_PREF_REFLECTIONS);
    if (quality > 1) {
        if (extraCount > 0 && ((waterFlags & 1) || quality == 3))
            for (uint32_t i = 0; i < extraCount; ++i) map->renderModels.Add(extra[i]);
        if ((waterFlags & 2) || quality == 3) {
            if (map->props) PrRender(map->props, 1, time, map->frameCount, &map->renderModels, nullptr);
            if (map->zones)
                ZnGetModels(map->zones, 1, time, EnvGetWindStrength(map->environment), map->frameCount,
                         &map->renderModels);
        }
    }
    if ((quality > 0 && (waterFlags & 4)) || quality == 3) {
        if (map->terrain) TrnGetChunkModels(map->terrain, 1, &map->renderModels);
    }
    // Must run while the mirrored view is set, because the models take the frustum current at the
    // call. The environment's models are handled apart, after the view changes.
    CullModels(map, &map->renderModels, 0);
    uint32_t sky = map->renderModels.Count();
    // The sky camera stands at x and y 0 but keeps the height and the viewing direction. The
    // horizontal offset from eye to target is not changed by the mirroring, so the unmirrored x
    // and y serve here.
    const MathVec3 skyEye = {0.0f, 0.0f, mirroredEye.z};
    const MathVec3 skyTarget = {target.x - eye.x, target.y - eye.y, mirroredTarget.z};
    SetView(skyEye, skyTarget, down);
    const MathVec3 camera[2] = {skyEye, skyTarget};
    EnvRender(map->environment, camera, &map->renderModels);
    // Starts at the first environment model, so the world models before it keep the frustum they
    // were given.
    CullModels(map, &map->renderModels, sky);
    MapWaterRenderReflection(map->water, map->renderModels.Count(), map->renderModels.Ptr());
    map->renderModels.SetCount(0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

void MapGatherModels(float time, Array<HGrModel>* models, Array<HGrModel>* extra, uint32_t* clear,
                     uint32_t* clearColor) {
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(!clear || clearColor, "!clear || clearColor");
    MapData* map = MapRequireCurrent();
    float wind = EnvGetWindStrength(map->environment);
    if (map->props) PrRender(map->props, 0, time, map->frameCount, models, extra);
    if (map->zones) ZnGetModels(map->zones, 0, time, wind, map->frameCount, models);
    if (map->renderFlags & MAP_RENDER_OVERLAYS) MapOverlayListUpdate(&map->overlays, map, time, models);
    if (map->terrain) TrnGetChunkModels(map->terrain, 0, models);
    if ((map->renderFlags & MAP_RENDER_WATER) && map->shore)
        ShrGetModels(map->shore, MapVisGetLevel(0, 4, nullptr), models);
    if (map->path) PathAddDebugModel(map->path, models);
    bool debug = MapGetPref(MAP_PREF_VIS_DEBUG) == 1;
    if (debug) MapVisAddDebugModels(models);
    // Starting at 0 also covers models that the caller had already put in the list.
    CullModels(map, models, 0);
    // The extra list needs its frustum here, while the world view is still set.
    if (extra && extra->Count()) GrModelsSetFrustum(extra->Count(), extra->Ptr());
    GrTransformPush(GR_TRANSFORM_VIEW);
    MathVec3 eye = CachedEye(map), target = CachedTarget(map), up = CachedUp(map);
    const MathVec3 skyEye = {0.0f, 0.0f, eye.z};
    // Same direction, moved to the origin: eye (1000, 2000, 50) and target (1100, 2000, 40) become
    // (0, 0, 50) and (100, 0, 40).
    const MathVec3 skyTarget = {target.x - eye.x, target.y - eye.y, target.z};
    SetView(skyEye, skyTarget, up);
    uint32_t sky = models->Count();
    const MathVec3 camera[2] = {skyEye, skyTarget};
    EnvRender(map->environment, camera, models);
    // Added after the sky index was taken, so the water surface shares the frustum and light zone
    // that the sky models get below.
    if (map->renderFlags & MAP_RENDER_WATER) MapWaterAddModel(map->water, models);
    if (models->Count() > sky) {
        GrModelsSetFrustum(models->Count() - sky, models->Ptr() + sky);
        // The zone is selected only while these models take it over; zone 0 is put back straight
        // after.
        EnvSelectLightZone(map->environment, MAP_LIGHT_ZONE_SKY);
        GrModelsSetCurrentLightZone(models->Count() - sky, models->Ptr() + sky);
        EnvSelectLightZone(map->environment, 0);
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    if (debug) MapVisAddDebugModel2(models);
    // clearColor is written only when water is in view, with its alpha forced to full. Otherwise
    // the caller's value stays untouched.
    if (clear) {
        if (map->renderFlags & MAP_RENDER_WATER) {
            *clear = 1;
            *clearColor = EnvGetFogColor(map->environment) | 0xFF000000;
        } else {
            *clear = 0;
        }
    }
}

void MapRenderView(const MathVec3& eye, const MathVec3& target, const MathVec3& up, HGrTexture renderTarget) {
    MapData* map = MapRequireCurrent();
    float saved[9];
    for (uint32_t i = 0; i < 9; ++i) saved[i] = map->camera[i];
    // With the flag clear, the update for this camera runs like a first one: MapVisSetAll is
    // called and the terrain is told to run its tasks.
    map->updateFlags &= ~MAP_UPDATE_RAN;
    ASSERT_TEXT(!map->renderModels.Count(), "!map->renderModels.Count()");
    MathVec3 dir;
    MapUpdate(0.0f, eye, target, up, &dir);
    ModelForceAnimate(1);
    ModelForceSyncTextures(1);
    MapRenderReflection(0.0f, 0, nullptr);
    // The reflection may have left the model view at the mirrored eye, so it is set to the real
    // camera before the main pass is gathered.
    ModelViewSet(eye.x, eye.y, eye.z, dir.x, dir.y, dir.z);
    uint32_t clear = 0, clearColor = 0;
    // Only this bit is saved and put back, because the update above may have changed the water
    // bit. With it clear, MapGatherModels does not touch the overlays.
    uint32_t overlays = map->renderFlags & MAP_RENDER_OVERLAYS;
    map->renderFlags &= ~MAP_RENDER_OVERLAYS;
    MapGatherModels(0.0f, &map->renderModels, nullptr, &clear, &clearColor);
    map->renderFlags |= overlays;
    ModelForceAnimate(0);
    ModelForceSyncTextures(0);
    if (renderTarget) {
        GrDeviceBeginSubFrame(nullptr, renderTarget, true, nullptr);
        // The target is cleared whatever clear says; without water the colour is still the 0 it
        // started with.
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clearColor);
        GrDeviceDrawModels(nullptr, map->renderModels.Count(), map->renderModels.Ptr(), 0);
        GrDeviceEndSubFrame(nullptr);
        GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    } else {
        PostProcRender(&map->renderModels, nullptr, clear, &clearColor);
    }
    // The old camera goes back first, since the closing MapUpdate takes it from the record. That
    // update brings the components back from the other view, and it too runs like a first one
    // because the flag is cleared again.
    for (uint32_t i = 0; i < 9; ++i) map->camera[i] = saved[i];
    map->updateFlags &= ~MAP_UPDATE_RAN;
    map->renderModels.SetCount(0);
    MapUpdate(0.0f, CachedEye(map), CachedTarget(map), CachedUp(map), &dir);
}
