// The invite box: a name field with an add button that invites the typed name, or else the
// target it was given (a hireable agent or a player), at most once a second. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtInviteProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The add button's class, pushed on an engine button: its art, size and tooltip.
void PtAddButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PT_INVITE_ADD = 0,
    PT_INVITE_EDIT = 1,
};
// Messages: 85 (-, u32*: enabled), 86 (PtInviteEnable*), 87 (PtInviteTarget*), 88 (refresh).
constexpr uint32_t PT_INVITE_MSG_ENABLED = 85, PT_INVITE_MSG_ENABLE = 86, PT_INVITE_MSG_TARGET = 87,
                   PT_INVITE_MSG_REFRESH = 88;

struct PtInviteEnable {
    uint32_t enabled;
    uint32_t clear;  // the typed text is emptied too
};
struct PtInviteTarget {
    uint32_t type;  // IPtButtons::INVITE_TARGET_*
    uint32_t id;    // an agent id (type 1) or a player id (type 2)
};

void PtInviteSetEnabled(uint32_t frame, bool enabled, bool clear);
void PtInviteSetTarget(uint32_t frame, uint32_t type, uint32_t id);
