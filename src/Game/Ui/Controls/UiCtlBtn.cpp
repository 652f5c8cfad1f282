#include "Game/Ui/Controls/UiCtlBtn.h"

void UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
