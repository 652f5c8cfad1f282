#include "Game/Ui/Game/GmWeaponBar.h"

void GmWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
