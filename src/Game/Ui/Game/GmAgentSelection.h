// The target frame: the selected agent's name and bars (the game view's child 122).
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
