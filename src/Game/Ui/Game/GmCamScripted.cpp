#include "Game/Ui/Game/GmCamInternal.h"
#include "Game/Ui/Game/GmCam.h"

// Until the cinematic, free, point-of-interest and observer modes are built this is their
// least body: no controller, and the free camera takes no keys.

GmCamController* GmCamCreateCinematic(GmCamState&) { return nullptr; }
GmCamController* GmCamCreateFree(GmCamState&) { return nullptr; }
GmCamController* GmCamCreatePoint(GmCamState&, uint32_t, uint32_t) { return nullptr; }
GmCamController* GmCamCreateObserver(GmCamState&, uint32_t, uint32_t) { return nullptr; }

void GmCamFreeKeyDown(uint32_t, bool*) {}
void GmCamFreeKeyUp(uint32_t, bool*) {}
void GmCamFreeRegisterKeys(uint32_t) {}
