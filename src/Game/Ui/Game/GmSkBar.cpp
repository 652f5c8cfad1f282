#include "Game/Ui/Game/GmSkBar.h"

void GmSkBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
