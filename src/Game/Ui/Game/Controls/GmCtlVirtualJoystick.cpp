#include "Game/Ui/Game/Controls/GmCtlVirtualJoystick.h"

void GmCtlVirtualJoystickRegionProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void GmCtlVirtualJoystickEnable(uint32_t) {}
