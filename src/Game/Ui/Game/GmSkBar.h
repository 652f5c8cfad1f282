// The skill bar: the controlled agent's eight skill slots (the game view's child 112);
// message 86 names the agent.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmSkBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_SK_BAR_MSG_SET_AGENT = 86;
