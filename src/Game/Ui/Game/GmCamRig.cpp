#include <cmath>

#include "Game/Ui/Game/GmCamInternal.h"

// Until the rig is built this is its least body: the camera stands at its distance behind the
// look-at point along the yaw, with no smoothing, terrain or obstacles.

float GmCamPitchForDistance(const GmCamState& state, float) { return state.targetPitch; }

float GmCamAngleLerp(float, float to, float, float, float* delta) {
    if (delta) *delta = 0.0f;
    return to;
}

void GmCamSmootherUpdate(GmCamSmoother& smoother, float, float, float, const MathVec3& input,
                         bool) {
    smoother.current = input;
    smoother.last = input;
}

void GmCamSphereSmootherUpdate(GmCamSmoother& smoother, float, const MathVec3& input,
                               const MathVec3&) {
    smoother.current = input;
    smoother.last = input;
}

void GmCamSolve(GmCamState& state, float, float, const MathVec3& lookAt,
                const MathVec2& initialDirection, float fovTarget) {
    if (state.targetYaw == GM_CAM_UNSET)
        state.targetYaw = std::atan2(initialDirection.y, initialDirection.x);
    state.yaw = state.targetYaw;
    state.pitch = state.targetPitch;
    state.distance = state.targetDistance;
    const float c = std::cos(state.yaw), s = std::sin(state.yaw);
    const MathVec3 camera = {lookAt.x - state.distance * c * std::cos(state.pitch),
                             lookAt.y - state.distance * s * std::cos(state.pitch),
                             lookAt.z - state.distance * std::sin(state.pitch)};
    state.position.current = state.position.last = camera;
    state.lookAt.current = state.lookAt.last = lookAt;
    state.fov = state.fovTarget = fovTarget;
}
