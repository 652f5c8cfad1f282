// The agents' marks on the ground as the game draws them, for the golden image and the frame
// benchmark: the test archive's test map and its character on the OpenGL ES 3 back end,
// headless (the test archive must be the default one), with its shadow projected from the one
// texture of shadow quality 2, a trail of footprints before it and a weapon streak swung
// behind it.
#pragma once

#include <cmath>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AvFootprint.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/AgentView/AvStreak.h"
#include "Game/AgentView/AvStreakTestHooks.h"
#include "TvContentIds.h"
#include "Base/Rtl/Exe/File.h"

struct AvGroundScene {
    MathVec3 eye, target;
    float feet[3];
    HModel character = nullptr;
    HShadow shadow = nullptr;
    float side = 0;
    float clock = 0;  // seconds since the start, for the streak's swing
};

inline std::u16string AvGroundScenePath(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return std::u16string(path);
}

// The camera the footprints gather their cells around (the agent-view API's in the game).
inline float g_avGroundSceneEye[3];

// The streak's edge, placed by the scene rather than by an animation: a blade 50 units long
// held upright 10 units over the ground, 50 units north-west of the character, swung east at
// 800 units a second from 130 units west of its feet (clear of its body in the picture).
inline const AvGroundScene* g_avGroundSceneStreak;
inline bool AvGroundSceneStreakEdge(HModel, bool, MathVec3 out[2]) {
    const AvGroundScene* scene = g_avGroundSceneStreak;
    if (!scene) return false;
    const float x = scene->feet[0] - 130 + 800 * scene->clock, y = scene->feet[1] + 50, z = scene->feet[2];
    out[0] = {x, y, z - 10};
    out[1] = {x, y, z - 60};
    return true;
}

// Loads the map, fills the terrain's chunks around the camera and starts the marks: the
// character stands at the middle of the map, the camera looks at it from the south-west.
inline bool AvGroundSceneStart(AvGroundScene* scene, uint32_t shadowQuality) {
    if (!MapLoad(AvGroundScenePath(TvContent::MAP_TEST_MAP).c_str(), nullptr, nullptr)) return false;
    TrnTerrain* terrain = MapGetCurrent()->terrain;
    if (!terrain) return false;
    const MathRect& r = terrain->rect;
    // Off the map's middle, so that the decals stand away from the origin and the camera.
    const float cx = (r.x0 + r.x1) / 2 + 200, cy = (r.y0 + r.y1) / 2 + 100;
    scene->side = r.x1 - r.x0;
    float ground = 0;
    MathVec3 normal;
    MapQueryAltitude(MapPoint{cx, cy, 0, 0}, 0.0f, &ground, &normal);
    scene->feet[0] = cx;
    scene->feet[1] = cy;
    scene->feet[2] = ground;
    scene->target = {cx + 60, cy, ground};
    scene->eye = {cx + 60, cy - 300, ground - 560};
    for (uint32_t i = 0; i < 1000 && (i == 0 || terrain->tasks.total); ++i)
        TrnUpdateFrame(terrain, scene->eye, scene->target, 1);
    MapVisSetAll();
    g_avGroundSceneEye[0] = scene->eye.x;
    g_avGroundSceneEye[1] = scene->eye.y;
    g_avGroundSceneEye[2] = scene->eye.z;

    scene->character = ModelCreateFromFile(AvGroundScenePath(TvContent::MODEL_CHARACTER).c_str(), scene->feet,
                                           MODEL_FLAG_SILENT, nullptr);
    const float forward[3] = {0, 1, 0};
    ModelSetPosition(scene->character, scene->feet, forward);
    AvShadowSetQuality(shadowQuality);
    AvShadowStart();
    scene->shadow = AvShadowCreate(scene->character, scene->feet, true);

    AvFootprintInit();
    for (int step = 0; step < 8; ++step) {
        const float x = cx - 40 - 16.0f * (float)step, y = cy + ((step & 1) ? 6.0f : -6.0f);
        float z = 0;
        MapQueryAltitude(MapPoint{x, y, 0, 0}, 0.0f, &z, &normal);
        const float foot[3] = {x, y, z}, heading[2] = {1, 0};
        AvFootprintAdd(MapPoint{x, y, 0, 0}, foot, heading, 1.0f, (uint32_t)(2 + (step & 1)));
    }

    // A swing's streak (class 5: the test archive's texture 0x23E8, quads fading over 0.2 s).
    scene->clock = 0;
    g_avGroundSceneStreak = scene;
    AvStreakTestSetEdgeSource(AvGroundSceneStreakEdge);
    AvStreakCreate(5, scene->character, 1.0f, AV_STREAK_NO_HANDLE, false);
    return true;
}

// One frame's render list: the terrain, the character, the ground overlays (its shadow among
// them), the footprints, the streak. *rendered tells whether a projected shadow was drawn.
inline void AvGroundSceneCollect(AvGroundScene* scene, float elapsed, Array<HGrModel>* queue, uint32_t* rendered) {
    MapData* map = MapGetCurrent();
    TrnGetChunkModels(map->terrain, 0, queue);
    ModelFrameUpdate(elapsed);
    AvShadowDraw(scene->shadow, scene->character, scene->feet, 0, elapsed, 0, rendered);
    ModelUpdate(scene->character, elapsed, queue, 0);
    MapOverlayListUpdate(&map->overlays, map, elapsed, queue);
    AvFootprintCollect(queue);
    scene->clock += elapsed;
    AvStreakCollect(elapsed, queue);  // the weapon streak
}

inline void AvGroundSceneCamera(const AvGroundScene& scene, uint32_t w, uint32_t h) {
    const MathVec3 up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 4.0f * scene.side, (float)w / h, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &scene.eye, &scene.target, &up);
}

inline void AvGroundSceneStop(AvGroundScene* scene) {
    AvStreakDestroyAll();
    AvStreakTestSetEdgeSource(nullptr);
    g_avGroundSceneStreak = nullptr;
    HandleClose(HandleOf(scene->shadow));
    AvShadowStop();
    AvFootprintDestroy();
    HandleClose(HandleOf(scene->character));
    MapUnload();
    ModelReleaseUnused();
}
