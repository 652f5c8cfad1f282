// The performance read-out of the game view (its child 7 with the switch "perf"). Until it is
// built this is the least body: a frame with nothing of its own. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2);
