#include "Game/Ui/Game/AgentText/AtParty.h"

void AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
