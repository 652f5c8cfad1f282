#include "Game/Ui/UiScreens.h"

// The account edit screen before its pages: it stands for the account edit state while it
// exists.

void AcctEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
