#include "Game/Ui/Game/GmCam.h"

namespace {

// Where the last placement put the camera; before any, over the map's origin looking down
// the world's up (-z) from behind.
MathVec3 s_position = {0.0f, -3000.0f, -2000.0f};
MathVec3 s_target = {0.0f, 0.0f, 0.0f};
float s_fov = GM_CAM_DEFAULT_FOV;

}  // namespace

void GmCamUpdate(float, MathVec3* position, MathVec3* target, float* fov) {
    *position = s_position;
    *target = s_target;
    *fov = s_fov;
}

void GmCamReset() {}
void GmCamSetAgent(uint32_t) {}
void GmCamSetSwitch(uint32_t, bool) {}
void GmCamSetInvertY(bool) {}
void GmCamSetStickRate(float, float) {}

void GmCamPlace(const MathVec3& position, const MathVec3& target, float fov) {
    s_position = position;
    s_target = target;
    // A field of view of 0 makes no projection: the placement keeps the last one.
    if (fov > 0.0f) s_fov = fov;
}
