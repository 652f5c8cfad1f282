#include "Game/Ui/Game/GmProximityInteraction.h"

void GmProximityListProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
