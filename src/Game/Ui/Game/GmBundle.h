// The carried bundle of the HUD (the game view's child 11): a button shown while the
// controlled character carries a bundle (a flag, a chest: an item held in the hands), which
// drops it. It fades in when a bundle is picked up and out when it goes. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmBundleProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The character client's notices the window follows.
constexpr uint32_t UI_MSG_AGENT_BUNDLE_CHANGED = 0x10000031;  // {agent, bundle item}
constexpr uint32_t UI_MSG_AGENT_BUNDLE_DROPPED = 0x10000032;  // {agent}
