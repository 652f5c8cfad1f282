// The options window's key-binding page. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
