#include "Game/Ui/Game/GmBundle.h"

void GmBundleProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
