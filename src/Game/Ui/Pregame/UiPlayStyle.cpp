#include "Game/Ui/UiScreens.h"

// The play-style choice before its cards: an empty page.

void UiPlayStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
