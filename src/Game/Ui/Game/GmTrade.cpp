#include "Game/Ui/Game/GmTrade.h"

void GmTradeProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
