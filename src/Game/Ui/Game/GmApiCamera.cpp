#include "Game/Ui/UiScreens.h"
// The options window's camera settings. Until the camera is built there is nothing to hand
// the values to: the window has stored them, and the camera reads them when it starts.
void GmApiSetCameraFov(float) {}
void GmApiSetCameraRotationSpeed(float) {}
