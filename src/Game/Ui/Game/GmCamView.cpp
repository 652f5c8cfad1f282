#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamContext.h"

// The per-frame update and the view query: what the controller computed, moved by jitter or
// shake, and the own character faded out as the camera comes inside it. A placement stands
// over all of it while it lasts.

namespace {

constexpr float GM_CAM_STICK_SCALE = 1600.0f;  // stick rate to mouse-look units per second
constexpr float GM_CAM_FADE_FAR_SQ = 4225.0f;  // 65 units: the character starts to fade
constexpr float GM_CAM_FADE_NEAR_SQ = 3025.0f;  // 55 units: it is gone
constexpr float GM_CAM_FADE_NEAR = 55.0f;
constexpr float GM_CAM_FADE_SPAN = 10.0f;
constexpr float GM_CAM_PLACE_HEIGHT = 80.0f;  // look-at point above the ground
constexpr float GM_CAM_PLACE_DISTANCE = 400.0f;
constexpr float GM_CAM_PLACE_PITCH = 0.224f;

// Before anything places the camera it stands over the map's origin, looking at it from
// behind and above, so the view always has a camera to draw with.
struct Placement {
    bool standing = true;
    GmCamPlacement hold = GM_CAM_PLACE_UNTIL_CAMERA;
    MathVec3 position = {0.0f, -3000.0f, -2000.0f};
    MathVec3 target = {0.0f, 0.0f, 0.0f};
    float fov = GM_CAM_FREE_FOV;
};
Placement s_placement;

// The view query: position (the mirror point for a reverse view), look-at point and fov,
// moved by the jitter or shake; a view straight up or down falls back to the last good one.
void ViewQuery(bool honourReverse, MathVec3* position, MathVec3* target, float* fov) {
    IGmCam::Context& c = IGmCam::Get();
    const GmCamState& s = c.state;
    *position = (honourReverse && c.reverse) ? s.mirror.current : s.position.current;
    *target = s.lookAt.current;
    *fov = s.fov;
    ASSERT_TEXT(*fov != 0.0f, "*fov != 0.0f");
    MathVec3 offset;
    if (IGmCam::ShakeOffset(&offset)) {
        *position = {position->x + offset.x, position->y + offset.y, position->z + offset.z};
        *target = {target->x + offset.x, target->y + offset.y, target->z + offset.z};
    }
    if (target->x == position->x && target->y == position->y) {
        *position = c.lastPosition;
        *target = c.lastTarget;
    } else {
        c.lastPosition = *position;
        c.lastTarget = *target;
    }
}

// 255 beyond 65 units (or no distance at all), 0 within 55, linear between.
uint8_t FadeAlpha(float distanceSq) {
    if (std::isnan(distanceSq) || distanceSq >= GM_CAM_FADE_FAR_SQ) return 255;
    if (distanceSq <= GM_CAM_FADE_NEAR_SQ) return 0;
    // The exact root: the table root's 0.4 % turns 60 units into 131 rather than the 128
    // half way that the fade is meant to give there.
    const float distance = std::sqrt(distanceSq);
    const uint32_t alpha = MathRoundToUnsigned((distance - GM_CAM_FADE_NEAR) / GM_CAM_FADE_SPAN * 255.0f);
    return (uint8_t)(alpha > 255 ? 255 : alpha);
}

void NearFade(const MathVec3& position, const MathVec3& target) {
    IGmCam::Context& c = IGmCam::Get();
    const float dx = target.x - position.x, dy = target.y - position.y, dz = target.z - position.z;
    const float distanceSq = dx * dx + dy * dy + dz * dz;
    const bool near = !std::isnan(distanceSq) && distanceSq < GM_CAM_FADE_FAR_SQ;
    const uint32_t agent = near ? AvGetFocusAgent() : 0;
    const uint8_t alpha = FadeAlpha(distanceSq);
    if (agent == c.fadedAgent && alpha == c.fadedAlpha) return;
    if (c.fadedAgent && c.fadedAgent != agent && AvValidate(c.fadedAgent)) {
        AvSetBaseAlpha(c.fadedAgent, 255);
        CharCliSetControlledHidden(0);
    }
    if (agent && AvValidate(agent)) {
        AvSetBaseAlpha(agent, alpha);
        CharCliSetControlledHidden(alpha == 0);
    }
    c.fadedAgent = agent;
    c.fadedAlpha = alpha;
}

}  // namespace

namespace IGmCam {

bool PlacedView(MathVec3* position, MathVec3* target, float* fov) {
    if (!s_placement.standing) return false;
    *position = s_placement.position;
    *target = s_placement.target;
    *fov = s_placement.fov;
    return true;
}

void PlacementYield() {
    if (s_placement.hold == GM_CAM_PLACE_UNTIL_CAMERA) s_placement.standing = false;
}

}  // namespace IGmCam

void GmCamUpdate(float elapsed, MathVec3* position, MathVec3* target, float* fov) {
    IGmCam::Context& c = IGmCam::Get();
    IGmCam::ShakeTick(elapsed);
    bool camera = false;
    if (c.m_controller) {
        if (c.stickRate.x != 0.0f || c.stickRate.y != 0.0f) {
            const MathVec2 look = {c.stickRate.x * elapsed * GM_CAM_STICK_SCALE,
                                   c.stickRate.y * elapsed * GM_CAM_STICK_SCALE};
            c.m_controller->OnLook(c.state, 4, look);
            c.state.sinceLook = 0.0f;
        }
        camera = c.m_controller->Update(c.state, elapsed, c.focusAgent) != 0;
    }
    if (camera) IGmCam::PlacementYield();
    if (IGmCam::PlacedView(position, target, fov)) return;
    if (!camera) return;
    ViewQuery(true, position, target, fov);
    if (IGmCam::HasBuffSkill(IGmCam::SKILL_NO_NEAR_FADE)) return;
    NearFade(*position, *target);
}

int GmCamGetView(MathVec3* position, MathVec3* target, float* fov) {
    ASSERT_TEXT(position, "position");
    ASSERT_TEXT(target, "target");
    ASSERT_TEXT(fov, "fov");
    *position = *target = {0.0f, 0.0f, 0.0f};
    *fov = 0.0f;
    // Before any controller reported a camera the points are unset, which the query takes
    // for a view straight down: the last good view answers.
    if (IGmCam::PlacedView(position, target, fov)) return 1;
    ViewQuery(true, position, target, fov);
    return 1;
}

void GmCamGetLookVector(MathVec3* vector, bool honourReverse) {
    MathVec3 position, target;
    float fov;
    if (!IGmCam::PlacedView(&position, &target, &fov)) ViewQuery(honourReverse, &position, &target, &fov);
    *vector = {target.x - position.x, target.y - position.y, target.z - position.z};
}

void GmCamPlaceAt(const MathVec2& point, float yaw, MathVec3* position, MathVec3* target) {
    const MapPoint ground = {point.x, point.y, 0, 0};
    *target = {point.x, point.y, MapQueryAltitudeAt(ground, 0.0f) - GM_CAM_PLACE_HEIGHT};
    const float across = std::cos(GM_CAM_PLACE_PITCH);
    *position = {target->x - GM_CAM_PLACE_DISTANCE * std::cos(yaw) * across,
                 target->y - GM_CAM_PLACE_DISTANCE * std::sin(yaw) * across,
                 target->z - GM_CAM_PLACE_DISTANCE * std::sin(GM_CAM_PLACE_PITCH)};
}

void GmCamPlace(const MathVec3& position, const MathVec3& target, float fov, GmCamPlacement hold) {
    s_placement.position = position;
    s_placement.target = target;
    // A field of view of 0 makes no projection: the placement keeps the last one.
    if (fov > 0.0f) s_placement.fov = fov;
    s_placement.hold = hold;
    s_placement.standing = true;
}
