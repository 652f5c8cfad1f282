#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/UiScreens.h"

// The options window's camera settings reach the camera, which glides to the new field of view.
void GmApiSetCameraFov(float degrees) { GmCamSetFov(degrees); }
void GmApiSetCameraRotationSpeed(float scale) { GmCamSetSensitivity(scale); }

void GmApiCameraFromPoint(const MathVec2& point, float yaw, MathVec3* position, MathVec3* target) {
    GmCamPlaceAt(point, yaw, position, target);
}
