#include <cmath>
#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Download/Download.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Param/Param.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmPerson.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmViewTestHooks.h"

// The world's frame: the camera's view set as the 3-D view and handed to the map, the models
// and the agent views; the map's models and the views' gathered and drawn where the view
// stands in the frame order; and the per-frame duties of the text engine and the network.

namespace {

constexpr uint64_t GM_VIEW_RESUME_PAUSE = 50000000;  // 5 s in file-time units (100 ns)
constexpr uint32_t GM_VIEW_DEFAULT_FLUSH_MS = 16;
constexpr float GM_VIEW_FAR_PLANE = 48000.0f;
constexpr float GM_VIEW_FRUSTUM_LIMIT = 1000000.0f;
constexpr MathVec3 GM_VIEW_UP = {0.0f, 0.0f, -1.0f};

uint64_t (*s_testFileTime)();
float (*s_testWorldClock)(float);
void (*s_testPartMark)(uint32_t);

void Mark(uint32_t part) {
    if (s_testPartMark) s_testPartMark(part);
}

// What the prepared frame gathered for the render that follows it in the same frame.
Array<HGrModel> s_models(256);
uint32_t s_clearColor;
bool s_drawWorld;

bool Outside(const MathVec3& p) {
    return !(std::fabs(p.x) <= GM_VIEW_FRUSTUM_LIMIT && std::fabs(p.y) <= GM_VIEW_FRUSTUM_LIMIT &&
             std::fabs(p.z) <= GM_VIEW_FRUSTUM_LIMIT);
}

// The 3-D view from the camera: a look-at with the world's up, the projection of the field of
// view on the back buffer's aspect (the older diagonal rule with the switch "oldfov").
void SetView(const MathVec3& position, const MathVec3& target, float fov) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &position, &target, &GM_VIEW_UP);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const EGrPerspectiveType aspect =
        ParamGetFlag(PARAM_FLAG_OLDFOV) ? GR_PERSPECTIVE_DIAGONAL : GR_PERSPECTIVE_VERTICAL;
    GrTransformPerspectiveDevice(GR_TRANSFORM_PROJECTION, fov, GM_VIEW_FAR_PLANE, aspect);
}

void Gather(float elapsed, const IGmView::State& state) {
    s_models.SetCount(0);
    s_drawWorld = false;
    if (!MapIsCreated() || !state.cameraKnown) return;
    const MathVec3 eye = state.cameraPosition;
    MathVec3 dir;
    MapUpdate(elapsed, eye, state.cameraTarget, GM_VIEW_UP, &dir);
    MapRenderReflection(elapsed, 0, nullptr);
    // The reflection leaves its own target current: the back buffer is made the target again
    // and the pass closed, so the frame opens its own there.
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    GrDeviceEndSubFrame(nullptr);
    ModelViewSet(eye.x, eye.y, eye.z, dir.x, dir.y, dir.z);
    // The agents first: their animation may release a shadow, which is one of the map's
    // overlays, and the map's gathering must not hand on the model of an overlay gone since.
    Array<HModel> views;
    uint32_t first = 0, count = 0;
    Array<HGrModel> ground;
    AvCollectModels(elapsed, &views, &first, &count, &ground);
    uint32_t clear = 0;
    s_clearColor = 0;
    MapGatherModels(elapsed, &s_models, nullptr, &clear, &s_clearColor);
    const uint32_t before = s_models.Count();
    for (uint32_t i = first; i < first + count; ++i) ModelUpdate(views[i], 0.0f, &s_models, 0);
    s_models.AddN(ground.Ptr(), ground.Count());
    GrModelsSetFrustum(s_models.Count() - before, s_models.Ptr() + before);
    for (uint32_t i = 0; i < views.Count(); ++i) HandleClose(HandleOf(views[i]));
    s_drawWorld = true;
}

}  // namespace

void GmViewTestSetFileTime(uint64_t (*fileTime)()) { s_testFileTime = fileTime; }
void GmViewTestSetWorldClock(float (*worldElapsed)(float frameElapsed)) { s_testWorldClock = worldElapsed; }
void GmViewTestSetPartMark(void (*mark)(uint32_t part)) { s_testPartMark = mark; }

void GmViewCheckFrustum(uint32_t, const MathVec3& position, const MathVec3& target, float fov) {
    ASSERT(fov != 0.0f);
    SetView(position, target, fov);
    MathVec3 points[8];
    bool outside = false;
    for (uint32_t i = 0; i < 8; ++i) {
        GrTransformUnproject(&points[i], (i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) != 0);
        outside |= Outside(points[i]);
    }
    if (!outside) return;
    LogMsg(LOG_ERROR, u"Invalid frustum:");
    LogMsg(LOG_ERROR, u"Fov = %f", (double)fov);
    LogMsg(LOG_ERROR, u"Position = %f, %f, %f", (double)position.x, (double)position.y, (double)position.z);
    LogMsg(LOG_ERROR, u"Target = %f, %f, %f", (double)target.x, (double)target.y, (double)target.z);
    LogMsg(LOG_ERROR, u"Fov = %f", (double)fov);
    for (uint32_t i = 0; i < 8; ++i)
        LogMsg(LOG_ERROR, u"Point %u: %f, %f, %f", i, (double)points[i].x, (double)points[i].y, (double)points[i].z);
}

namespace IGmView {

uint64_t Now() { return s_testFileTime ? s_testFileTime() : TimeGetFileTime(); }

// The frame's interface drawing sets transforms of its own: the world is drawn from the
// camera's view set again.
void CameraMoved(uint32_t) {
    State& s = Get();
    if (s.cameraKnown) SetView(s.cameraPosition, s.cameraTarget, s.cameraFov);
}

void AfterTick(uint32_t view, float elapsed) {
    Mark(GM_VIEW_PART_VIEW);
    State& s = Get();
    const uint64_t now = Now();
    // A platform that suspends the game (a handheld's sleep) hears when frames come again.
    if (GcPlatformIsSteamDeck() && now - s.lastFrameTime > GM_VIEW_RESUME_PAUSE) GcPlatformNotifyResume(1);
    s.lastFrameTime = now;

    DownloadUpdate();
    TextUpdate((uint32_t)std::lround(elapsed * 1000.0f));
    TextReleaseScratch();
    // The only flush of partly filled send buffers while the view is up (the UI root hands
    // the duty over when the view reports in).
    NetGameClientSetMsgFlushMs(MissionCliGetFeatureValue("MsgQueueFlushMs", GM_VIEW_DEFAULT_FLUSH_MS));

    GmCamUpdate(elapsed, &s.cameraPosition, &s.cameraTarget, &s.cameraFov);
    s.cameraKnown = true;
    GmViewCheckFrustum(view, s.cameraPosition, s.cameraTarget, s.cameraFov);
    const float eye[3] = {s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z};
    const float target[3] = {s.cameraTarget.x, s.cameraTarget.y, s.cameraTarget.z};
    AvSetCamera(eye, target);
    Mark(GM_VIEW_PART_AGENT_TEXT);
    AtUpdate();
    Mark(GM_VIEW_PART_VIEW);
    PersonTick(elapsed);
    HoverFrame(view);
    Mark(GM_VIEW_PART_WORLD);
    // The world's models are gathered here, ahead of the frame's drawing pass: the water's
    // reflection draws into a target of its own, which no open pass may hold (the UI root
    // opens the frame's as the frame is prepared).
    ModelFrameUpdate(s.worldElapsed);
    Gather(s.worldElapsed, s);
    Mark(GM_VIEW_PART_NONE);
}

void Tick(float elapsed, float raw) {
    Mark(GM_VIEW_PART_VIEW);
    State& s = Get();
    const float world = s_testWorldClock ? s_testWorldClock(elapsed) : elapsed;
    s.worldElapsed = world;
    InputTick(elapsed);
    Mark(GM_VIEW_PART_WORLD);
    AvUpdate(world);
    // The mission's meters move on between the server's updates by the time that truly passed
    // (the raw seconds): they follow the server's clock, not the smoothed motion on screen.
    MissionCliProgressAdvance(raw);
    s.idleClickCount = s.idleClickCount > elapsed ? s.idleClickCount - elapsed : 0.0f;
    Mark(GM_VIEW_PART_NONE);
}

void Render3d(const void*) {
    if (!s_drawWorld) return;
    if ((Get().flags & GM_VIEW_FLAG_HIDDEN_PENDING)) return;
    Mark(GM_VIEW_PART_WORLD);
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &s_clearColor);
    GrDeviceDrawModels(nullptr, s_models.Count(), s_models.Ptr(), 0);
    s_models.SetCount(0);
    s_drawWorld = false;
    Mark(GM_VIEW_PART_NONE);
}

// The view goes: nothing it gathered is drawn again (the map and its models may go next).
void Forget() {
    s_models.SetCount(0);
    s_drawWorld = false;
    Get().cameraKnown = false;
}

}  // namespace IGmView
