#include "Game/Ui/Game/GmLevelProgress.h"

void GmLevelProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
