#include "Game/Ui/Game/GmMissionStatus.h"

void GmMissionStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
