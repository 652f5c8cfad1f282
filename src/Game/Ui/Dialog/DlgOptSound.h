// The options window's sound page. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void DlgOptSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
