// The effects monitor: the effect icons of one agent (the game view's children 77 and 114);
// message 85 names the agent, 87 the display mode.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_EFFECT_MSG_SET_AGENT = 85;
constexpr uint32_t GM_EFFECT_MSG_SET_DISPLAY_MODE = 87;
