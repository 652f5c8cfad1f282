// The formation panel: the party window's body in an outpost. The own party's roster, and the
// start button that enters the mission or readies the party, one request at a time. Game
// thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtFormationProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children.
constexpr uint32_t PT_FORMATION_START = 0;
constexpr uint32_t PT_FORMATION_REMOVE = 1, PT_FORMATION_LEAVE = 2;  // party buttons
constexpr uint32_t PT_FORMATION_TARGET = 8;                          // the scrolling view of the own roster
constexpr uint32_t PT_FORMATION_BOX_SMALL_PARTY = 11;  // asks before a party below the mission's size starts

// Messages (p1, p2).
constexpr uint32_t PT_FORMATION_MSG_PLACEMENT = 85;  // -, u32*
constexpr uint32_t PT_FORMATION_MSG_TO_ROSTER = 86;  // u32[2] {message, value}, p2: sent to the roster
constexpr uint32_t PT_FORMATION_MSG_MISSION = 88;    // u32[2] {mission id, value}: the chosen mission
constexpr uint32_t PT_FORMATION_MSG_CHOOSING = 89;   // choosing a mission (0: cancelled)
