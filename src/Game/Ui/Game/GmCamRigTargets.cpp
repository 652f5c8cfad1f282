/*
 * Steps the targets that GmCamSolve later glides to, and supplies the GmCamLerp used for that
 * glide. The steps store the new target, also as the persistent value under GM_CAM_FLAG_PERSIST. A
 * snap copies it to the current value at once; otherwise the glide closes the gap over the next
 * frames.
 */
#include <cmath>
#include <numbers>

#include "Game/Ui/Game/GmCamInternal.h"

// The steps the controllers take on the camera's targets. Yaw steps keep the current yaw on
// the target's side of the ±π seam, so the rig turns the short way round.

namespace {

constexpr float GM_CAM_PI = std::numbers::pi_v<float>;
constexpr float GM_CAM_TWO_PI = 2.0f * GM_CAM_PI;

// Corrects by one turn at most, so the angle must lie within 3π of zero: 3.0 + 0.5 gives -2.783.
float WrapAngle(float angle) {
    if (angle > GM_CAM_PI) return angle - GM_CAM_TWO_PI;
    if (angle < -GM_CAM_PI) return angle + GM_CAM_TWO_PI;
    return angle;
}

}  // namespace

// With the target at -2.783, a yaw of 3.0 becomes -3.283, leaving 0.5 to turn. An unset yaw is
// kept for GmCamSolve to start on the target.
void GmCamWrapYaw(GmCamState& state) {
    if (state.yaw == GM_CAM_UNSET) return;
    if (state.yaw - state.targetYaw > GM_CAM_PI)
        state.yaw -= GM_CAM_TWO_PI;
    else if (state.targetYaw - state.yaw > GM_CAM_PI)
        state.yaw += GM_CAM_TWO_PI;
}

void GmCamAddYaw(GmCamState& state, float delta, bool snap) {
    state.targetYaw = WrapAngle(state.targetYaw + delta);
    if (state.flags & GM_CAM_FLAG_PERSIST) state.m_persistentAngle = state.targetYaw;
    if (snap)
        state.yaw = state.targetYaw;
    else
        GmCamWrapYaw(state);
}

void GmCamAddPitch(GmCamState& state, float delta, bool snap) {
    // In mode 0 MoveState would overwrite targetPitch from the distance.
    state.pitchMode = 1;
    state.targetPitch = std::fmin(std::fmax(state.targetPitch + delta, -GM_CAM_PITCH_LIMIT),
                                  GM_CAM_PITCH_LIMIT);
    if (state.flags & GM_CAM_FLAG_PERSIST) state.persistentPitch = state.targetPitch;
    if (snap) state.pitch = state.targetPitch;
}

void GmCamAddDistance(GmCamState& state, float delta, bool snap) {
    float distance = state.targetDistance + delta;
    if (distance > state.maxDistance)
        distance = state.maxDistance;
    else if (distance < state.minDistance)
        distance = state.minDistance;
    state.targetDistance = distance;
    if (state.flags & GM_CAM_FLAG_PERSIST) state.persistentDistance = distance;
    if (snap) state.distance = distance;
}

void GmCamFaceDirection(GmCamState& state, const MathVec2& direction) {
    state.targetYaw = std::atan2(direction.y, direction.x);
    if (state.flags & GM_CAM_FLAG_PERSIST) state.m_persistentAngle = state.targetYaw;
    GmCamWrapYaw(state);
}

// The clamped share prevents overshoot: at rate 10, an elapsed 0.016 covers 16 % of the gap, and
// 0.1 or more covers it all.
float GmCamLerp(float from, float to, float rate, float elapsed) {
    return from + (to - from) * std::fmin(std::fmax(rate * elapsed, 0.0f), 1.0f);
}

void GmCamFovSmootherUpdate(float* current, float* target, float elapsed, float value) {
    *target = value;
    *current += (*target - *current) * std::fmin(std::fmax(elapsed * 10.0f, 0.0f), 1.0f);
}
