#include "Game/Ui/Game/GmEffect.h"

void GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
