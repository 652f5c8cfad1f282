// The formation panel: the party window's body in an outpost. The own party's roster, and the
// start button that enters the mission or readies the party, one request at a time. Game
// thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtFormationProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The rule that offers party search (child 4, shown while the membership is not locked): the
// start menu's, which lives above the party windows; none set, no search button. Set before a
// formation is built.
void PtFormationSetSearchRule(bool (*rule)());

// Children.
constexpr uint32_t PT_FORMATION_START = 0;
constexpr uint32_t PT_FORMATION_REMOVE = 1, PT_FORMATION_LEAVE = 2;  // party buttons
constexpr uint32_t PT_FORMATION_SEARCH = 4;                          // party search, while not locked
constexpr uint32_t PT_FORMATION_SEPARATOR = 6;                       // over the join panel, shown with it
constexpr uint32_t PT_FORMATION_MODE = 7;                            // the hard-mode group
constexpr uint32_t PT_FORMATION_JOIN = 9;  // the parties inviting this one (not in a compact panel)
constexpr uint32_t PT_FORMATION_TARGET = 8;                          // the scrolling view of the own roster
constexpr uint32_t PT_FORMATION_BOX_REQUEST = 10;      // asks about the server's answer to a request
constexpr uint32_t PT_FORMATION_BOX_SMALL_PARTY = 11;  // asks before a party below the mission's size starts

// The formation's roster part (child 8): the own roster in a scrolling view (child 0) under
// the invite box (child 1). It answers message 85 with its view and tells its parent the
// roster's selection (7, p1 -> PtSelection) and that the roster changed (8).
void PtFormationTargetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t PT_FORMATION_TARGET_MSG_VIEW = 85;  // -, u32*
constexpr uint32_t PT_FORMATION_TARGET_NOTIFY_SELECTION = 7, PT_FORMATION_TARGET_NOTIFY_CHANGED = 8;

// Messages (p1, p2).
constexpr uint32_t PT_FORMATION_MSG_PLACEMENT = 85;  // -, u32*
constexpr uint32_t PT_FORMATION_MSG_TO_ROSTER = 86;  // u32[2] {message, value}, p2: sent to the roster
constexpr uint32_t PT_FORMATION_MSG_MISSION = 88;    // u32[2] {mission id, value}: the chosen mission
constexpr uint32_t PT_FORMATION_MSG_CHOOSING = 89;   // choosing a mission (0: cancelled)
