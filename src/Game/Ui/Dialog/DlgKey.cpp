#include "Game/Ui/Dialog/DlgKey.h"

// Until the page is built it shows nothing: the options window still makes its tab.
void DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
