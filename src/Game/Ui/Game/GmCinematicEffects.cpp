#include "Game/Ui/Game/GmCinematicEffects.h"

void GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
