// The speech bubble over an agent (the game view's children 0x2000000 + agent). Until the
// window is built this is its least body: a frame with nothing of its own, which passes every
// message to its base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// What a bubble says (its create parameter): the text (coded), how long it stays and whether
// the speech also went to chat.
struct AtMonologParam {
    uint32_t agent;
    const char16_t* text;
    uint32_t durationMs;
    uint32_t chatCopy;
};

void AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2);
