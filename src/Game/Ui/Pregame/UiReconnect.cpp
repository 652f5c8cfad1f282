#include "Game/Ui/UiScreens.h"

// The reconnect question before its form and countdown: it stands for the question while it
// exists.

void UiReconnectProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
