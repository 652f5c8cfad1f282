// The join panel: the parties that invite the player's party, with accept and decline buttons
// that only the leader sees. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtJoinProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PT_JOIN_VIEW = 0,  // a scrolling view of the incoming invitations' roster
    PT_JOIN_ACCEPT = 1,
    PT_JOIN_DECLINE = 2,
};
constexpr uint32_t PT_JOIN_NOTIFY_HAS_INVITES = 7;  // p1: whether any invitation is listed
