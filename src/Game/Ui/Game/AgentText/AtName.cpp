#include "Game/Ui/Game/AgentText/AtName.h"

void AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
