// The skill image control's frame procedure.
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

void GmCtlSkImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
