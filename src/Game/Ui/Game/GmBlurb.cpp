#include "Game/Ui/Game/GmBlurb.h"

void GmBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
