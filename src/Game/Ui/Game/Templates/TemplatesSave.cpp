#include "Game/Ui/Game/Templates/TemplatesSave.h"

void TemplatesSaveProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
