#include "Game/Ui/UiScreens.h"

// The loading screen before its art and progress: a frame that stands for the loading state.

void LdFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == LD_FRAME_MSG_MAP_READY) return;
    FrameDefProc(hdr, p1, p2);
}
