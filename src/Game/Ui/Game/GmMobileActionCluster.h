// The mobile action cluster (the game view's child 93, mobile HUD only), created with
// GmMobileActionClusterParam.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmMobileActionClusterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmMobileActionClusterParam {
    uint32_t agent;
    uint32_t flags;  // 0x4000, plus 0x2000 in an outpost
};
