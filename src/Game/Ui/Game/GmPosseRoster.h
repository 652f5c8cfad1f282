// The posse roster: a strip of agent dolls, one for the player's character and one for each of
// the player's heroes, padded with empty places to eight, from which a window chooses whose
// things it shows. Every roster on screen shares one selected agent. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages: the selected agent (p2 -> u32); select an agent (p1 = agent id).
constexpr uint32_t GM_POSSE_ROSTER_MSG_GET_SELECTED = 85;
constexpr uint32_t GM_POSSE_ROSTER_MSG_SELECT = 86;
// The name the first window used for the selected agent's query.
constexpr uint32_t GM_POSSE_ROSTER_MSG_INIT = GM_POSSE_ROSTER_MSG_GET_SELECTED;
// Notification to the parent: another agent was selected (p1 = agent id).
constexpr uint32_t GM_POSSE_ROSTER_NOTIFY_CHOSEN = 7;

// Child codes: empty places 0 to 7, agent dolls from this code plus the agent id.
constexpr uint32_t GM_POSSE_ROSTER_PLACES = 8;
constexpr uint32_t CHILD_DOLL_AGENT_FIRST = 0x1000000;
constexpr uint32_t CHILD_DOLL_AGENT_TERM = 0x2000000;

// The selection shared by every roster (0 while none exists).
uint32_t GmPosseRosterGetShared();
