#include "Game/Ui/Game/Compass/CompassQuestEffect.h"

void CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
