#include "Game/Ui/UiGameMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/UiScreens.h"

namespace {

constexpr uint32_t UI_MAP_SOUND_FADE_MS = 500;
constexpr int32_t UI_MAP_MUSIC_MODE_WORLD = 0, UI_MAP_MUSIC_MODE_OUTPOST = 1;
// The first picture's projection: the game view's field of view and depth.
constexpr float UI_MAP_FOV = 0.9f;
constexpr float UI_MAP_DEPTH = 40000.0f;
constexpr MathVec3 UI_MAP_UP = {0, 0, -1};

// A spawn coordinate is the server's: one off the map is taken to the map's nearest edge, and
// one that is no number to its middle, so the first picture looks at the map.
float SpawnCoordinate(uint32_t word, float edge0, float edge1) {
    float value;
    memcpy(&value, &word, sizeof(value));
    if (std::isnan(value)) return (edge0 + edge1) * 0.5f;
    return std::clamp(value, std::min(edge0, edge1), std::max(edge0, edge1));
}

// The map once from the camera: its view prepared there, its models gathered with their
// textures taken at once and drawn, and the pass closed. The next frame clears the target,
// so nothing of it is seen; what it leaves is the art and the device's objects in place.
void PreRender(const MathVec3& eye, const MathVec3& direction) {
    MapData* map = MapGetCurrent();
    if (!map || !GrDeviceIsCreated()) return;
    const MathVec3 target = {eye.x + direction.x, eye.y + direction.y, eye.z + direction.z};
    // The picture's transforms are its own: the frame's are back in place afterwards.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveDevice(GR_TRANSFORM_PROJECTION, UI_MAP_FOV, UI_MAP_DEPTH, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &UI_MAP_UP);
    MathVec3 dir;
    MapUpdate(0.0f, eye, target, UI_MAP_UP, &dir);
    ModelForceSyncTextures(1);
    ModelViewSet(eye.x, eye.y, eye.z, dir.x, dir.y, dir.z);
    Array<HGrModel> models;
    uint32_t clear = 0, clearColor = 0;
    MapGatherModels(0.0f, &models, nullptr, &clear, &clearColor);
    GrDeviceDrawModels(nullptr, models.Count(), models.Ptr(), 0);
    ModelForceSyncTextures(0);
    GrDeviceEndSubFrame(nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    // A view was drawn, not a frame: the game view's first update is a whole one.
    map->updateFlags &= ~MAP_UPDATE_RAN;
}

}  // namespace

bool UiGameMapLoad(MissionCliMapLoad* load, uint32_t* connectFlags) {
    if (!load || !load->path || !load->result) {
        LogMsg(LOG_ERROR, u"UiGame: a map load without its record; ignored");
        return false;
    }
    SndStopAll(UI_MAP_SOUND_FADE_MS);
    UiGameMapRelease();
    if (!MapLoad(load->path, nullptr, nullptr)) {
        LogMsg(LOG_ERROR, u"UiGame: the map %s did not load", load->path);
        return false;
    }
    *load->result = 1;
    *connectFlags = load->spawn;
    // The mission is the loaded map's area, for the map and the music alike; an outpost
    // (map kind 0) plays its music of mode 1.
    MapSetId(load->mission);
    SndSetMusicZone((int32_t)load->mission);
    SndSetMusicMode(load->map == MISSION_MAP_OUTPOST ? UI_MAP_MUSIC_MODE_OUTPOST : UI_MAP_MUSIC_MODE_WORLD, 0);
    // The agent engine grows the rectangle by its own margin.
    MathRect rect;
    MapGetRect(&rect);
    AgentSetWorldRect(&rect);
    // The views' partition and ground are the map's: they start afresh over it.
    AvShutdown();
    AvInit();
    MathVec3 eye, direction;
    const MathVec3 spawn = {SpawnCoordinate(load->x, rect.x0, rect.x1), SpawnCoordinate(load->y, rect.y0, rect.y1), 0.0f};
    GmSetCameraSpawn(spawn, std::isfinite(load->heading) ? load->heading : 0.0f, &eye, &direction);
    PreRender(eye, direction);
    return true;
}

void UiGameMapRelease() {
    if (!MapIsCreated()) return;
    AvShutdown();
    MapUnload();
    ModelReleaseUnused();
    AvInit();
}
