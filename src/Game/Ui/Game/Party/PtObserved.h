// The observed parties: the party switch of the observe panel (one button per team, the
// chosen team's roster below it) and the HUD strip that shows the rosters of the teams the
// character client ranks nearest the observer's focus. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The observe panel: the party window's body while observing.
void PtObserveProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtObserveSwitchProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtObservedPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A button of the switch (an engine button: checked by message 86, read by 87), 32 x 32:
// a team's, in the team's colour with its guild's emblem, or with PT_OBSERVE_STYLE_TEAR_OFF
// the tear-off button.
void PtObserveButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The strip's holder, the game view's HUD child 98 while observing: it makes the strip when
// the party client first has the observed parties and keeps it in its nearest screen corner.
void PtObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t PT_SWITCH_MSG_CHOSEN = 85;         // -, u32*: the chosen party id
constexpr uint32_t PT_SWITCH_MSG_SPAWN = 86;          // PtSpawnRequest*: chooses its party
constexpr uint32_t PT_SWITCH_NOTIFY_CHOSEN = 7;       // p1 = the newly chosen party id
constexpr uint32_t PT_SWITCH_NOTIFY_SPAWN = 8;        // p1 -> PtSpawnRequest: a further window
constexpr uint32_t PT_SWITCH_TEAR_OFF = 0;            // the tear-off button; team buttons: party id + 1
constexpr uint32_t PT_OBSERVE_BUTTON_MSG_SET_PARTY = 96;  // p1 = party id: its colour and emblem
constexpr uint32_t PT_OBSERVE_STYLE_TEAR_OFF = 0x2000000;
constexpr uint32_t PT_STRIP_ROSTER_CODE = 0x1000000;  // a strip roster's child code: party id + this

// A request for a further party window next to the tear-off button (screen coordinates).
struct PtSpawnRequest {
    float left, top, right, bottom;
    uint32_t partyId;
};
