// The status dots beside an agent's name in the agent status control: four dots that follow
// four bits of the agent's status word and the combo marker (the stage of a chained attack,
// one of three images), laid out from the right edge leftward. At most one control shows a
// combo marker: a combo posted for another agent takes this one's away. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The procedure; its create parameter, when not null, points at the agent id (0: none yet).
void GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// p1 the agent id.
constexpr uint32_t GM_AGENT_STATUS_DOT_MSG_SET_AGENT = 85;
// The notifications it follows: the status word ({agent, new flags, mask}) and the combo
// state ({agent, state}).
constexpr uint32_t GM_AGENT_STATUS_DOT_UI_MSG_CHAR_CHANGED = 0x10000009;
constexpr uint32_t GM_AGENT_STATUS_DOT_UI_MSG_COMBO_STATE = 0x1000000a;
// Combo states run from 0 (none) to 3.
constexpr uint32_t CHAR_COMBO_STATES = 4;
