// The vendor frame (the game view's floating dialogs "Vendor" and "NPCInteract" of the vendor):
// one page per service record it is told with message 85.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
