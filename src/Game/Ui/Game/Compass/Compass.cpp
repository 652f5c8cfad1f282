#include "Game/Ui/Game/Compass/Compass.h"

void CompassProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
