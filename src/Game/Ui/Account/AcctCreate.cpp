#include "Game/Ui/UiScreens.h"

// The account creation wizard before its pages: it stands for the account creation state
// while it exists.

void AcctCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
