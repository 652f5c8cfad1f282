// The party window: the HUD window (the game view's child 99, further ones as child 146) that
// shows the player's party and lets the player form it. Its body suits the place: the
// formation panel in an outpost, the roster in a game map, the observe panel while observing.
// Also the party redirect popup. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtRedirectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The mobile HUD's party window: a compact party window (child 1) under the side panel
// (child 0, PtFrameSideProc: the hard-mode buttons or the join panel, hidden while it has
// neither). Messages 85 to 92 go on to the party window; 93 (p1) expands or collapses it.
void PtFrameMobileProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtFrameSideProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t PT_FRAME_MOBILE_MSG_EXPAND = 93;

// Messages the game view sends the window.
constexpr uint32_t PT_FRAME_MSG_PROPOSE = 85;  // its party key action: propose for the target
constexpr uint32_t PT_FRAME_MSG_PERFORM = 86;  // p1 -> PtPartyAction the player confirmed

// Notifications the window sends its parent.
constexpr uint32_t PT_FRAME_NOTIFY_CLOSE = 7;
constexpr uint32_t PT_FRAME_NOTIFY_OPEN_PARTY = 8;
constexpr uint32_t PT_FRAME_NOTIFY_SELECT_MISSION = 9;
constexpr uint32_t PT_FRAME_NOTIFY_ACTION = 10;  // p1 -> PtPartyActionRequest
constexpr uint32_t PT_FRAME_NOTIFY_RESIZED = 11;

constexpr uint32_t PT_ACTION_INVITE = 1;
constexpr uint32_t PT_ACTION_REMOVE = 2;

// The action the player confirms: an invitation of an agent or the removal of a member.
struct PtPartyAction {
    uint32_t kind;  // PT_ACTION_*
    uint32_t memberType;
    uint32_t id;  // an agent id for an invitation; the member's id for a removal
};

// What the window asks its parent to confirm: coded texts valid during the notification.
struct PtPartyActionRequest {
    const char16_t* title;
    const char16_t* action;
    const char16_t* cancel;  // text 24
    PtPartyAction partyAction;
};
