#include "Game/Ui/Game/GmMobileActionCluster.h"

void GmMobileActionClusterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
