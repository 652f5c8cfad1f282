#include "Game/Ui/Game/Templates/TemplatesCode.h"

void TemplatesCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
