// The vote dialog: why another player should be voted out of the party, sent to the game
// server with the reason chosen. The last reason is kept in the value preference "Vote"
// (28). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter -> GmVoteCreate (its name copied; fatal "create.name" without one).
void GmVoteProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmVoteCreate {
    uint32_t leechAllowed;  // 0: the leech reason is offered disabled (from the chat)
    const char16_t* name;
};

// Children: the reason buttons 0 to 5, then these.
enum : uint32_t {
    GM_VOTE_REASON_BUTTONS = 6,
    GM_VOTE_BTN_CANCEL = 6,
    GM_VOTE_BTN_SEND = 7,
    GM_VOTE_IMAGE = 8,
    GM_VOTE_DESCRIPTION = 9,
    GM_VOTE_QUESTION = 10,
};
constexpr uint32_t GM_VOTE_PREF = 28;
constexpr uint32_t GM_VOTE_LEECH = 3;  // the reason of button 5

// The reason a button sends and the button of a reason; a stored reason past the table
// (the preference is the user's to edit) reads as the reason of button 0.
uint32_t GmVoteButtonReason(uint32_t button);
uint32_t GmVoteReasonButton(uint32_t reason);
// The description text of a button.
uint32_t GmVoteButtonDescription(uint32_t button);
