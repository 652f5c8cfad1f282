#include "Game/Ui/Game/Templates/TemplatesLoad.h"

void TemplatesLoadProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
