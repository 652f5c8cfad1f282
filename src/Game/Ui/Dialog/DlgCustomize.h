// The options window's window customisation page. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void DlgCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
