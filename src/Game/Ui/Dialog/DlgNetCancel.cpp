#include "Game/Ui/UiScreens.h"

// The wait notice before its text, delay and button: it stands for the wait while it exists.

void DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
