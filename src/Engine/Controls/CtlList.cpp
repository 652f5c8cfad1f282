// The multi-column list control.

#include "Engine/Controls/CtlList.h"

#include "Engine/Controls/CtlDef.h"

void CtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc;
    FrameDefProc(hdr, p1, p2);
}
