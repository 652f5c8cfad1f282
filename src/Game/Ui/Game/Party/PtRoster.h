// The party roster: one party's players, henchmen and team agents and, in an outpost, the
// invitations between it and other parties; it keeps the party window's selection. It lives
// in the party window's bodies, and with PT_ROSTER_STYLE_INCOMING_INVITES_ONLY in the join
// panel. The create parameter points at the party id (0 = the own party). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t PT_ROSTER_STYLE_INCOMING_INVITES_ONLY = 0x8000;
constexpr uint32_t PT_ROSTER_STYLE_TITLE = 0x10000;

// Messages (p1, p2).
constexpr uint32_t PT_ROSTER_MSG_PARTY_ID = 85;      // -, u32*
constexpr uint32_t PT_ROSTER_MSG_SELECTION = 86;     // -, PtSelection*
constexpr uint32_t PT_ROSTER_MSG_CHANGED = 87;       // -, u32*: read and cleared
constexpr uint32_t PT_ROSTER_MSG_SHOW_MINIONS = 88;  // show, -

// Children (child codes).
enum : uint32_t {
    PT_ROSTER_LIST_PLAYERS = 0,
    PT_ROSTER_LIST_HENCHMEN = 1,
    PT_ROSTER_LIST_INVITES_IN = 2,
    PT_ROSTER_LIST_OWN_AGENTS = 3,  // team agents the character client knows as its own
    PT_ROSTER_LIST_OTHER_AGENTS = 4,
    PT_ROSTER_LIST_INVITES_OUT = 5,
    PT_ROSTER_HEADER_OTHER_AGENTS = 7,
    PT_ROSTER_HEADER_OWN_AGENTS = 8,
    PT_ROSTER_TITLE = 9,
    PT_ROSTER_MINIONS = 10,
};

// Notifications to the parent: 7 with p1 = 1 when the first counted entry arrives and 0 when
// the last goes; 8 with p1 -> the PtSelection when the selection changes.
constexpr uint32_t PT_ROSTER_NOTIFY_NONEMPTY = 7;
constexpr uint32_t PT_ROSTER_NOTIFY_SELECTION = 8;
// An entry tells its list: 7 with p1 = an agent id whose owner data arrived; 8 with p1 -> the
// PtSelection it asks for.
constexpr uint32_t PT_ENTRY_NOTIFY_OWNER_KNOWN = 7;
constexpr uint32_t PT_ENTRY_NOTIFY_SELECT = 8;
// The roster tells an entry its selection state: p1 -> PtSelection (valid 1 selected).
constexpr uint32_t PT_ENTRY_MSG_SELECTED = 85;
