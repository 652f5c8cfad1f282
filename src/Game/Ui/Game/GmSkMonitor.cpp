#include "Game/Ui/Game/GmSkMonitor.h"

void GmSkMonitorCallback(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
