#include "Game/Ui/Controls/UiCtlHeader.h"

void UiCtlHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
