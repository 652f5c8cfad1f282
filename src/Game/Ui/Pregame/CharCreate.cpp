#include "Game/Ui/UiScreens.h"

// Character creation before its pages: it stands for the creation state while it exists.

void CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
