// The party markers over agents (the game view's children 0x4000000 + agent id), made with an
// AtPartyParam.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation record: the player, the number of the player's party and the marker's colour
// (ARGB).
struct AtPartyParam {
    uint32_t player;
    uint32_t number;
    uint32_t colour;
};
