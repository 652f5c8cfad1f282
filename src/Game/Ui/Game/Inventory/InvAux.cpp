#include "Game/Ui/Game/Inventory/InvAux.h"

void InvAuxiliaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
