#include "Game/Ui/Game/PtObservedPartiesHud.h"

void PtObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
