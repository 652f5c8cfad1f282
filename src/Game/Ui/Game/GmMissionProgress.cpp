#include "Game/Ui/Game/GmMissionProgress.h"

void GmMissionProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
