// The inventory window (the game view's floating dialog "Inventory").
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void InvProc(const FrameMsgHdr* hdr, void* p1, void* p2);
