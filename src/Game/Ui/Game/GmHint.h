// A hint: a passing panel of the game view's hint queue (child 106), made with its hint record.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message to its base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmHintProc(const FrameMsgHdr* hdr, void* p1, void* p2);
