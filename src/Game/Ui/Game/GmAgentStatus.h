// The agent status bars: health or energy of one agent (the game view's children 119 and 120);
// message 85 names the agent.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_AGENT_STATUS_MSG_SET_AGENT = 85;
