#include "Game/Ui/Game/GmStatusClock.h"

void GmStatusClockProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
