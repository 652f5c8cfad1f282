#include "Game/Ui/Game/CharCreate/CrAppearanceDoll.h"

// Until the page is built the frame only holds its place among the creation root's children.

void CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
