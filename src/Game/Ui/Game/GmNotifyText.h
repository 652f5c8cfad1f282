// A notify text: one line of announcement in the game view's notify text queue (child 107), made
// with its coded text.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message to its base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmNotifyTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
