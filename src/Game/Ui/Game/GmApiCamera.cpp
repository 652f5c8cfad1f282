#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/UiScreens.h"

// The options window's camera settings reach the camera, which glides to the new field of view.
void GmApiSetCameraFov(float degrees) { GmCamSetFov(degrees); }
void GmApiSetCameraRotationSpeed(float scale) { GmCamSetSensitivity(scale); }
