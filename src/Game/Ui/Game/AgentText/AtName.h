// The name tag over an agent (the game view's children 0x3000000 + agent). Until the window
// is built this is its least body: a frame with nothing of its own, which passes every message
// (the name updates among them) to its base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The start of the name record the agent views post (its create parameter and the update's
// payload), field for field as they write it; the tag's kind picks its depth.
struct AtNameNote {
    uint32_t agent;
    uint32_t full;
    uint32_t fullAgain;
    const char16_t* text;  // coded
    uint32_t kind;         // 0 plain, 1 selected, 2 highlighted
};
constexpr uint32_t AT_NAME_KINDS = 3;

// The update a tag takes: p1 the new AtNameNote.
constexpr uint32_t AT_NAME_MSG_UPDATE = 0x1000001c;

void AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
