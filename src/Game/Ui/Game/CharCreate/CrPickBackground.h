// The appearance picker's background class: the panel art behind a picker, over the whole
// frame. The picker fades it between 0.1 and 1 as it closes and opens. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrPickBackgroundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
