#include "Game/Ui/Game/GmCamInternal.h"

// Until the follow-type modes are built this is their least body: no controller, so the
// camera stays where it was placed.

GmCamController* GmCamCreateFollow(GmCamState&, uint32_t) { return nullptr; }
GmCamController* GmCamCreateOrbit(GmCamState&, uint32_t) { return nullptr; }
GmCamController* GmCamCreateStick(GmCamState&, uint32_t) { return nullptr; }
GmCamController* GmCamCreateMovement(GmCamState&) { return nullptr; }
GmCamController* GmCamCreateFacing(GmCamState&) { return nullptr; }
GmCamController* GmCamCreateEscort(GmCamState&) { return nullptr; }
