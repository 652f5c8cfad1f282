#include "Game/Ui/Game/GmDmgMonitor.h"

void GmDmgMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
