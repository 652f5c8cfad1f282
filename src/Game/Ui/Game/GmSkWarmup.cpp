#include "Game/Ui/Game/GmSkWarmup.h"

void GmSkWarmupCallback(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
