#include "Game/Ui/Game/Vendor/VnFrame.h"

void VnFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
