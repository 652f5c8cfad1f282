#include "Game/Ui/Controls/UiCtlPanelArt.h"

void UiCtlPanelArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
