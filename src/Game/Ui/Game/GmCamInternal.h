// What the camera context, the rig and the mode controllers share: the camera state every
// controller works on, the controller base class, the rig (the per-frame solver and the
// target steps) and the factories of the mode controllers. Not for use outside the camera.
#pragma once

#include <cmath>
#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

// Flags of GmCamState::flags.
constexpr uint32_t GM_CAM_FLAG_HOLD = 0x1;
constexpr uint32_t GM_CAM_FLAG_INVERT_Y = 0x2;
constexpr uint32_t GM_CAM_FLAG_NO_COLLISION = 0x4;
constexpr uint32_t GM_CAM_FLAG_GROUND_CLEARANCE = 0x8;
constexpr uint32_t GM_CAM_FLAG_NO_TERRAIN = 0x10;
constexpr uint32_t GM_CAM_FLAG_PERSIST = 0x20;

constexpr float GM_CAM_UNSET = HUGE_VALF;  // +infinity: a float field not set
constexpr float GM_CAM_PITCH_LIMIT = 0.9424779f;  // ±54°
constexpr float GM_CAM_BASE_RATE = 6.0f;
constexpr float GM_CAM_FREE_FOV = 1.3089970f;  // 75°

// A point smoother: the current point and the last input, +infinity when unset.
struct GmCamSmoother {
    MathVec3 current = {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
    MathVec3 last = {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
};

// The camera state handed to every controller. Its fields survive controller changes.
struct GmCamState {
    int32_t pitchMode = 1;  // 0: the target pitch follows the pitch curve; 1: free
    float curveFarPitch = 0.5235988f;
    float curveNearPitch = -0.3926991f;
    float curveFarDistance = 900.0f;
    float curveNearDistance = 25.0f;
    float yaw = GM_CAM_UNSET;
    float pitch = 0.0f;
    float distance = 400.0f;
    float heightOffset = 0.0f;
    uint32_t flags = 0;
    float m_persistentAngle = GM_CAM_UNSET;
    float persistentPitch = 0.224f;
    float persistentDistance = 400.0f;
    float rate = GM_CAM_BASE_RATE;
    // Seconds since the events; each grows by the elapsed time every frame.
    float sinceTurn = GM_CAM_UNSET;
    float sinceLook = GM_CAM_UNSET;
    float sinceClick = GM_CAM_UNSET;
    float sinceActivity = GM_CAM_UNSET;
    float sinceReset = 0.0f;
    float sinceZoom = GM_CAM_UNSET;  // stays unset until the player first zooms
    float targetYaw = GM_CAM_UNSET;
    float targetPitch = 0.224f;
    float targetDistance = 400.0f;
    float maxDistance = 900.0f;
    float minDistance = 25.0f;
    float targetHeightOffset = 0.0f;
    GmCamSmoother position;
    GmCamSmoother mirror;  // as far beyond the look-at point as the camera is before it
    GmCamSmoother lookAt;
    float fov = 0.0f;
    float fovTarget = 0.0f;
    // The rig's terrain profile scratch list; it keeps its capacity between frames.
    Array<MathVec3> m_lineList{21};
};

// The controller of one camera mode, owned by the camera context.
class GmCamController {
public:
    virtual ~GmCamController() = default;
    // This frame's camera into the state; 0: no camera this frame.
    virtual int Update(GmCamState& state, float elapsed, uint32_t focusAgent) = 0;
    virtual void OnBuffAdded(uint32_t skillId) { (void)skillId; }
    virtual void OnExit(GmCamState& state) { (void)state; }
    virtual void OnStick(const MathVec2& direction) { (void)direction; }
    virtual void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) = 0;
    virtual void OnZoom(GmCamState& state, float amount) = 0;
    virtual void OnBuffRemoved(uint32_t skillId) { (void)skillId; }
};

// The camera context's values the controllers read.
float GmCamGetFovSetting();          // radians
float GmCamGetSensitivitySetting();  // at least 0.001
uint32_t GmCamGetMarker();

// --- The rig --------------------------------------------------------------------------------

// The per-frame solver every controller's Update ends with.
void GmCamSolve(GmCamState& state, float elapsed, float rate, const MathVec3& lookAt,
                const MathVec2& initialDirection, float fovTarget);
void GmCamAddYaw(GmCamState& state, float delta, bool snap);
void GmCamAddPitch(GmCamState& state, float delta, bool snap);
void GmCamAddDistance(GmCamState& state, float delta, bool snap);
void GmCamFaceDirection(GmCamState& state, const MathVec2& direction);
void GmCamWrapYaw(GmCamState& state);
float GmCamPitchForDistance(const GmCamState& state, float distance);
float GmCamAngleLerp(float from, float to, float rate, float elapsed, float* delta);
float GmCamLerp(float from, float to, float rate, float elapsed);
void GmCamSmootherUpdate(GmCamSmoother& smoother, float elapsed, float maxSpeed, float rate,
                         const MathVec3& input, bool snap);
void GmCamSphereSmootherUpdate(GmCamSmoother& smoother, float elapsed, const MathVec3& input,
                               const MathVec3& centre);
void GmCamFovSmootherUpdate(float* current, float* target, float elapsed, float value);

// --- The mode controllers -------------------------------------------------------------------

// Each constructor may rewrite fields of the state.
GmCamController* GmCamCreateFollow(GmCamState& state, uint32_t lookAgent);
GmCamController* GmCamCreateOrbit(GmCamState& state, uint32_t focusAgent);
GmCamController* GmCamCreateStick(GmCamState& state, uint32_t lookAgent);
GmCamController* GmCamCreateMovement(GmCamState& state);
GmCamController* GmCamCreateFacing(GmCamState& state);
GmCamController* GmCamCreateEscort(GmCamState& state);
GmCamController* GmCamCreateCinematic(GmCamState& state);
GmCamController* GmCamCreateFree(GmCamState& state);
// Point of interest and observer: an agent, or (agent 0) a map marker.
GmCamController* GmCamCreatePoint(GmCamState& state, uint32_t agentId, uint32_t markerId);
GmCamController* GmCamCreateObserver(GmCamState& state, uint32_t agentId, uint32_t markerId);
