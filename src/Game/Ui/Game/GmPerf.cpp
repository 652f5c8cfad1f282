#include "Game/Ui/Game/GmPerf.h"

void GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
