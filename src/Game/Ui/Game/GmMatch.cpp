#include "Game/Ui/Game/GmMatch.h"

void GmMatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
