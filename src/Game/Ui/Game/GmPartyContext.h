// The party context dialog: the question the party window asks before it acts on a player
// (an invitation, a removal), with an accept and a cancel button. Accepting tells the owner
// the three values the dialog was made with; cancelling only closes it. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t GM_PARTY_CONTEXT_VALUES = 3;
// The create parameter (fatal "msg.createParam" without one, "contextOptions.headerText"
// without the question). The texts are coded; the values are copied.
struct GmPartyContextOptions {
    const char16_t* headerText;
    const char16_t* acceptText;
    const char16_t* cancelText;
    uint32_t values[GM_PARTY_CONTEXT_VALUES];
};

void GmPartyContextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_PARTY_CONTEXT_CHILD_HEADER = 0,
    GM_PARTY_CONTEXT_CHILD_ACCEPT = 1,
    GM_PARTY_CONTEXT_CHILD_CANCEL = 2,
};
// To the owner when "Accept" is clicked: p1 -> the three values (uint32_t[3]).
constexpr uint32_t GM_PARTY_CONTEXT_NOTIFY_ACCEPT = 7;
constexpr float GM_PARTY_CONTEXT_WIDTH = 300.0f;
