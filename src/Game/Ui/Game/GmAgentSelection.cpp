#include "Game/Ui/Game/GmAgentSelection.h"

void GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
