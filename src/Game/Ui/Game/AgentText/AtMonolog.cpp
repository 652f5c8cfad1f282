#include "Game/Ui/Game/AgentText/AtMonolog.h"

void AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
