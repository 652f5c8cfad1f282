#include "Game/Ui/Game/GmAgentStatus.h"

void GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
