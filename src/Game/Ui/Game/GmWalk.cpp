#include "Game/Ui/Game/GmWalk.h"

// Until walking is built this is its least body: movement input moves nothing.

void GmWalkEnable(uint32_t) {}
void GmWalkReset() {}
void GmWalkSetDoubleTap(bool) {}
void GmWalkRegisterKeys(uint32_t) {}
void GmWalkKeyDown(uint32_t, bool*) {}
void GmWalkKeyUp(uint32_t, bool*) {}
void GmWalkUpdate(float) {}
void GmWalkSetStick(const MathVec2&) {}
void GmWalkGroundClick(const MathVec2&) {}
void GmWalkCancelGroundMove() {}
void GmWalkMouseMove(const MathVec2&) {}
void GmWalkMouseButtons(uint32_t) {}
void GmWalkMouseUp() {}
void GmWalkSuppress() {}
void GmWalkStopAutoRun() {}
void GmWalkGoTo(const GmWalkTarget&) {}
void GmWalkTeleportToCursor(const MathVec2&) {}
void GmWalkTeleportToLocation(uint32_t) {}
