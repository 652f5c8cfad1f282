/*
 * Turns mouse and wheel input into new target yaw, pitch and distance in a GmCamState, and
 * supplies the look-at point, distance limits and character turns that a follow controller
 * combines in a frame. Camera values live in the state passed in, while first person lives in two
 * file-level variables and so outlasts a single controller. While it is on, a controller's OnZoom
 * feeds the zoom-out sum and its Update runs the exit check, which calls back into OnZoom once the
 * sum is high enough.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Game/GmCamModes.h"

// The handlers every camera mode starts from, and the pieces the follow-type cameras share.

namespace {

constexpr float GM_CAM_DRAG_ZOOM = 750.0f;
constexpr float GM_CAM_ZOOM_STEP = 93.75f;
constexpr float GM_CAM_ALIGNED = 0.017453292f;  // 1°

// Tunable values of the follow cameras.
float s_aheadDistance = 150.0f;  // look-ahead buff: the point ahead of the agent
float s_aheadHeight = -180.0f;
float s_highHeight = -80.0f;  // high look buff
float s_aheadMaxDistance = 550.0f;
float s_aheadMinDistance = 400.0f;

bool s_firstPerson;
float s_firstPersonZoomOut;

}  // namespace

// One turn is enough for the difference of two angles that already lie in [-π, π]; an input beyond
// ±3π would stay out of range. For example, 4.0 becomes about -2.28.
float GmCamWrapAngle(float angle) {
    if (angle > GM_CAM_HALF_TURN) return angle - GM_CAM_FULL_TURN;
    if (angle < -GM_CAM_HALF_TURN) return angle + GM_CAM_FULL_TURN;
    return angle;
}

void GmCamBaseLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) {
    if (buttons & 0x4) {
        const float rate = -GM_CAM_MOUSE_LOOK_RATE * GmCamGetSensitivitySetting();
        if (delta.x != 0.0f) GmCamAddYaw(state, delta.x * rate, true);
        if (delta.y != 0.0f) GmCamAddPitch(state, delta.y * rate, true);
    } else if ((buttons & 0x2) && delta.y != 0.0f) {
        // Zooming in slows down near the character, so the last metres are not overshot.
        float factor = 1.0f;
        // The factor is 1 from 400 units outwards, 0.5 at 212.5, and stays at 0.2 from 100 units
        // inwards, so a drag still moves the camera at close range.
        if (delta.y > 0.0f)
            factor = std::fmax(0.2f, std::fmin(1.0f, (state.targetDistance - 25.0f) / 375.0f));
        GmCamAddDistance(state, -delta.y * GM_CAM_DRAG_ZOOM * factor, true);
        state.sinceZoom = 0.0f;
    }
}

void GmCamBaseZoom(GmCamState& state, float amount) {
    // Returning before sinceZoom is reset keeps an empty zoom from counting as player input, which
    // would stop GmCamIdleZoom.
    if (amount == 0.0f) return;
    GmCamAddDistance(state, -amount * GM_CAM_ZOOM_STEP, true);
    state.sinceZoom = 0.0f;
}

void GmCamFollowLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) {
    GmCamBaseLook(state, buttons, delta);
    // Comes after the base look because the character is turned to state.targetYaw, which the look
    // may just have changed.
    if (!(state.flags & GM_CAM_FLAG_HOLD)) GmCamTurnCharacter(state);
}

int GmCamLookAgentTurn(GmCamState& state, uint32_t agent, uint32_t lookAgent, float* tension) {
    ASSERT_TEXT(tension != nullptr, "tension != NULL");
    if (!agent || !lookAgent) return 0;
    // The look agent is whatever the player last selected; it may have left the views.
    if (!AvValidate(agent) || !AvValidate(lookAgent)) return 0;
    float from[3], to[3];
    AvGetPosition(agent, from);
    AvGetPosition(lookAgent, to);
    state.targetYaw = std::atan2(to[1] - from[1], to[0] - from[0]);
    if (state.flags & GM_CAM_FLAG_PERSIST) state.m_persistentAngle = state.targetYaw;
    GmCamWrapYaw(state);
    *tension = 3.0f;
    return 1;
}

bool GmCamIsAligned(const GmCamState& state) {
    float facing[2];
    CharCliGetControlledFacing(facing);
    // The difference is wrapped so that angles on either side of ±π compare as close: 3.14 against
    // -3.14 gives 6.28, which wraps to about -0.003 and counts as aligned.
    return std::fabs(GmCamWrapAngle(state.targetYaw - std::atan2(facing[1], facing[0]))) <= GM_CAM_ALIGNED;
}

void GmCamTurnCharacter(const GmCamState& state) {
    CharCliSetDesiredFacing(std::cos(state.targetYaw), std::sin(state.targetYaw));
}

void GmCamBuffs::Set(uint32_t skillId, bool on) {
    if (skillId == GM_CAM_SKILL_LOOK_AHEAD) lookAhead = on;
    if (skillId == GM_CAM_SKILL_LOOK_HIGH) lookHigh = on;
}

MathVec3 GmCamCharLookAt(uint32_t agent, const GmCamBuffs& buffs, float heightScale) {
    float position[3], facing[2];
    AvGetPosition(agent, position);
    MathVec3 point = {position[0], position[1], position[2]};
    // Look-ahead wins when both buffs are on, and heightScale matters only when neither is. Up is
    // negative z, so the negative heights raise the point.
    if (buffs.lookAhead) {
        AvGetFacing(agent, facing);
        point.x += s_aheadDistance * facing[0];
        point.y += s_aheadDistance * facing[1];
        point.z += s_aheadHeight;
    } else if (buffs.lookHigh) {
        point.z += s_highHeight;
    } else {
        point.z -= heightScale * AvGetHeight(agent);
    }
    return point;
}

void GmCamApplyLimits(GmCamState& state, const GmCamBuffs& buffs) {
    if (s_firstPerson) {
        state.minDistance = 1.0f;
        state.maxDistance = 2.0f;
    } else {
        GmCamRestoreLimits(state, buffs);
    }
}

void GmCamRestoreLimits(GmCamState& state, const GmCamBuffs& buffs) {
    // The buffs still count when a controller exits: with look-ahead on, the range left behind is
    // 400 to 550, not 25 to 900.
    state.maxDistance = buffs.lookAhead ? s_aheadMaxDistance : 900.0f;
    state.minDistance = buffs.lookAhead ? s_aheadMinDistance : 25.0f;
}

bool GmCamIsFirstPerson() { return s_firstPerson; }

void GmCamEnterFirstPerson() { s_firstPerson = true; }

void GmCamFirstPersonZoom(float amount) {
    if (amount < 0.0f) s_firstPersonZoomOut -= amount;
}

void GmCamFirstPersonExitCheck(GmCamState& state, float elapsed, GmCamController& controller,
                               const GmCamBuffs& buffs) {
    if (!s_firstPerson) return;
    // Notches of -1 add 1 each, so two give at most 2.0 and are not enough; a third passes the
    // limit if it follows the first within about two seconds, before the decay has taken a whole
    // notch.
    if (s_firstPersonZoomOut > 2.0f) {
        // Must be cleared before OnZoom below: a controller that checks GmCamIsFirstPerson would
        // otherwise add the step to the zoom-out sum instead of moving the camera.
        s_firstPerson = false;
        s_firstPersonZoomOut = 0.0f;
        // The first-person limits (1 to 2 units) would swallow the step out: the usual ones
        // come back first, so the step leaves the character's head.
        GmCamRestoreLimits(state, buffs);
        controller.OnZoom(state, -1.0f);
    } else if (s_firstPersonZoomOut > 0.0f) {
        s_firstPersonZoomOut = std::fmax(0.0f, s_firstPersonZoomOut - 0.5f * elapsed);
    }
}

MathVec2 GmCamViewDirection(const GmCamState& state) {
    MathVec2 direction = {state.lookAt.current.x - state.position.current.x,
                          state.lookAt.current.y - state.position.current.y};
    if (std::isnan(direction.x)) direction.x = -HUGE_VALF;
    if (std::isnan(direction.y)) direction.y = -HUGE_VALF;
    return direction;
}

float GmCamViewYaw(const GmCamState& state) {
    const MathVec2 direction = GmCamViewDirection(state);
    // If both components were replaced by -infinity, atan2 still returns a usable angle, -3π/4,
    // rather than passing a NaN on to the yaw.
    return std::atan2(direction.y, direction.x);
}

void GmCamSnapYaw(GmCamState& state, float yaw) {
    state.targetYaw = yaw;
    if (state.flags & GM_CAM_FLAG_PERSIST) state.m_persistentAngle = yaw;
    state.yaw = yaw;
}

void GmCamResumePersistent(GmCamState& state) {
    state.flags |= GM_CAM_FLAG_PERSIST;
    state.targetYaw = state.m_persistentAngle;
    state.targetDistance = state.persistentDistance;
    GmCamWrapYaw(state);
}

void GmCamIdleZoom(GmCamState& state, float elapsed) {
    // Both arguments of fmax are negative here, so it picks the smaller step and the zoom stops
    // exactly at 275: from 275.1 with 0.1 s elapsed, the step is -0.1, not -0.5.
    if (state.sinceActivity > 60.0f && state.sinceClick >= 60.0f && state.sinceZoom == GM_CAM_UNSET &&
        state.targetDistance > 275.0f)
        GmCamAddDistance(state, std::fmax(-5.0f * elapsed, 275.0f - state.targetDistance), false);
}
