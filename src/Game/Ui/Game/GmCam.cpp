#include <cmath>

#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamInternal.h"

// Until the camera context is built this is its least body: the camera stays where it was
// last placed and takes no input.

namespace {

// Where the last placement put the camera; before any, over the map's origin looking down
// the world's up (-z) from behind.
MathVec3 s_position = {0.0f, -3000.0f, -2000.0f};
MathVec3 s_target = {0.0f, 0.0f, 0.0f};
float s_fov = 1.3089970f;
uint32_t s_switches[GM_CAM_SWITCHES];

}  // namespace

void GmCamUpdate(float, MathVec3* position, MathVec3* target, float* fov) {
    *position = s_position;
    *target = s_target;
    *fov = s_fov;
}

int GmCamGetView(MathVec3* position, MathVec3* target, float* fov) {
    GmCamUpdate(0.0f, position, target, fov);
    return 1;
}

void GmCamGetLookVector(MathVec3* vector, bool) {
    *vector = {s_target.x - s_position.x, s_target.y - s_position.y, s_target.z - s_position.z};
}

void GmCamSetAgent(uint32_t) {}
void GmCamRemoveAgent(uint32_t) {}
void GmCamSetMarker(uint32_t) {}
void GmCamToggleLookAgent(uint32_t) {}
void GmCamSetSwitch(uint32_t camSwitch, bool on) {
    if (camSwitch < GM_CAM_SWITCHES) s_switches[camSwitch] = on ? 1 : 0;
}
uint32_t GmCamGetSwitch(uint32_t camSwitch) {
    return camSwitch < GM_CAM_SWITCHES ? s_switches[camSwitch] : 0;
}
uint32_t GmCamGetMode() { return GM_CAM_MODE_FOLLOW; }
void GmCamReset() {
    for (uint32_t& value : s_switches) value = 0;
}

void GmCamSetFov(float) {}
void GmCamSetSensitivity(float) {}
void GmCamSetInvertY(bool) {}
void GmCamSetHold(bool) {}
bool GmCamIsHold() { return false; }
void GmCamSetReverse(bool) {}
void GmCamLook(uint32_t, const MathVec2&) {}
void GmCamZoom(float) {}
void GmCamSetStickRate(float, float) {}
void GmCamStick(const MathVec2&) {}
void GmCamNoteTurn() {}
void GmCamNoteClick() {}
void GmCamNoteActivity() {}
void GmCamJitter(float, float) {}
void GmCamShake(float, float, float) {}
void GmCamOnBuffAdded(const GmCamBuff&) {}
void GmCamOnBuffRemoved(uint32_t) {}

void GmCamPlaceAt(const MathVec2& point, float yaw, MathVec3* position, MathVec3* target) {
    *target = {point.x, point.y, -80.0f};
    *position = {target->x - 400.0f * std::cos(yaw) * std::cos(0.224f),
                 target->y - 400.0f * std::sin(yaw) * std::cos(0.224f),
                 target->z - 400.0f * std::sin(0.224f)};
}

void GmCamPlace(const MathVec3& position, const MathVec3& target, float fov) {
    s_position = position;
    s_target = target;
    // A field of view of 0 makes no projection: the placement keeps the last one.
    if (fov > 0.0f) s_fov = fov;
}

float GmCamGetFovSetting() { return s_fov; }
float GmCamGetSensitivitySetting() { return 1.0f; }
uint32_t GmCamGetMarker() { return 0; }
