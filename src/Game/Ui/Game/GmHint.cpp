#include "Game/Ui/Game/GmHint.h"

void GmHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
