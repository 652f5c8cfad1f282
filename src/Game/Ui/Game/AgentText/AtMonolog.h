// The speech bubble over an agent (the game view's children 0x2000000 + poster code): what the
// agent said, cleaned of link codes and tags, filtered at the player's chat filter level and
// optionally shortened, shown for its reading time (or its own) and faded out over a second.
// Bubbles and name tags push each other apart. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The creation record: the agent, its coded text, how long it stays (0: the reading time of
// the text) and whether a long text is shortened.
struct AtMonologParam {
    uint32_t agent;
    const char16_t* text;
    uint32_t durationMs;
    uint32_t shorten;
};

void AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The notification the bubbles follow: the player's chat filter level changed (p1 the level).
constexpr uint32_t AT_UI_MSG_CHAT_FILTER_LEVEL = 0x1000013f;
