#include "Game/Ui/Game/Templates/TemplatesManage.h"

void TemplatesManageProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
