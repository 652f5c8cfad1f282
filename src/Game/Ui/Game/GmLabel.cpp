/*
 * Passes label messages to the default procedure; map arrival does nothing.
 */
#include "Game/Ui/Game/GmLabel.h"

void GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void GmLabelShowMap(uint32_t) {}
