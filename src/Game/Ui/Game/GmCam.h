// The game view's camera: where the 3-D view of the world stands each frame, where it looks
// and its field of view. Until the controller is built this is its least body: the camera
// stays where it was placed (at the map's spawn point, GmSetCameraSpawn in UiScreens.h) and
// takes no input. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// The camera's switches (GmCamSetSwitch).
enum GmCamSwitch : uint32_t {
    GM_CAM_SWITCH_CINEMATIC = 0,
    GM_CAM_SWITCH_POINT = 1,
    GM_CAM_SWITCH_OBSERVER = 2,
    GM_CAM_SWITCH_OUTPOST = 3,
    GM_CAM_SWITCHES
};
// The least camera's field of view, radians, vertical (the view's aspect mode).
constexpr float GM_CAM_DEFAULT_FOV = 0.7f;

// Moves the camera on by `elapsed` seconds and writes where it stands, where it looks and
// its field of view (radians, never 0).
void GmCamUpdate(float elapsed, MathVec3* position, MathVec3* target, float* fov);
void GmCamReset();
void GmCamSetAgent(uint32_t agent);
void GmCamSetSwitch(uint32_t camSwitch, bool on);
void GmCamSetInvertY(bool invert);
void GmCamSetStickRate(float x, float y);
// Places the camera (map units): the map's spawn point and the tests' camera.
void GmCamPlace(const MathVec3& position, const MathVec3& target, float fov);
