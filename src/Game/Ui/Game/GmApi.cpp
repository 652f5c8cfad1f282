#include "Game/Ui/UiScreens.h"

// The game view's settings calls. Until its camera is built there is nothing to hand the
// values to: the options window has stored them, and the camera reads them when it starts.
void GmApiSetCameraFov(float) {}
void GmApiSetCameraRotationSpeed(float) {}
