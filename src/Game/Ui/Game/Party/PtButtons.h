// The party buttons of the formation panel: remove the selected member, leave the party, and
// two that open other windows. The create parameter points at the type. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PARTY_BUTTON_REMOVE = 0,
    PARTY_BUTTON_LEAVE = 1,
    PARTY_BUTTON_BATTLE = 2,
    PARTY_BUTTON_SEARCH = 3,
    PARTY_BUTTON_TYPES = 4,
};
constexpr uint32_t PT_BUTTON_MSG_SELECTION = 96;  // p1 -> PtSelection: the roster's selection
constexpr uint32_t PT_BUTTON_MSG_ACT = 97;        // acts as a click would
constexpr uint32_t PT_BUTTON_NOTIFY_ACTING = 10;  // to the parent before it acts
constexpr uint32_t PT_BUTTON_NOTIFY_RESIZED = 11;
