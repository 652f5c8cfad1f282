// The options window's gamepad page. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void DlgOptGamepadProc(const FrameMsgHdr* hdr, void* p1, void* p2);
