// The blurb window: the entries the blurb queue (the game view's child 105) shows in turn.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class and
// leaves its queue as soon as it is made active.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2);
