// The options window's graphics page. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void DlgOptGrProc(const FrameMsgHdr* hdr, void* p1, void* p2);
