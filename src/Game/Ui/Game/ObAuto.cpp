#include "Game/Ui/Game/ObAuto.h"

void ObAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
