#include "Game/Ui/Game/GmInputGuide.h"

void GmInputGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
