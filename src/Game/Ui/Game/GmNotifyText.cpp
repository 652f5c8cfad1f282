/*
 * Forwards each message unchanged to FrameDefProc and keeps no state.
 */
#include "Game/Ui/Game/GmNotifyText.h"

void GmNotifyTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
