#include "Game/Ui/Game/Inventory/Inv.h"

void InvProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
