// The skill monitor (the game view's child 113): for the agent the player has selected, each
// skill that agent uses as a skill progress control that shows up when the skill starts,
// fills while it warms up, glows when it completes or flashes when it is interrupted, and
// fades away a few seconds later. It keeps one inner monitor per agent seen using a skill and
// shows the selected agent's, so a newly selected agent's recent skills are already there.
// A left click on an icon with the announce key held tells the party about the skill.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmSkMonitorCallback(const FrameMsgHdr* hdr, void* p1, void* p2);
// The inner monitor of one agent (create parameter -> uint32_t agent id).
void GmSkMonitorAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The character client's notifications both windows follow.
enum : uint32_t {
    UI_MSG_SKILL_EXECUTED = 0x10000024,     // {agent, skill}
    UI_MSG_SKILL_USED = 0x10000025,         // {agent, skill}: an instant skill
    UI_MSG_SKILL_INTERRUPTED = 0x10000026,  // {agent, skill}
    UI_MSG_SKILL_WARMING_UP = 0x10000027,   // {agent, skill, float seconds}
};

// Child codes: the inner monitors are FIRST + agent id; inside one, instant skills and
// activations number their progress controls in two ranges, each wrapping to its first code.
constexpr uint32_t GM_SK_MONITOR_CHILD_FIRST = 0x1000000;
constexpr uint32_t GM_SK_MONITOR_CHILD_TERM = 0x1FFFFFF;
constexpr uint32_t GM_SK_MONITOR_FAST_FIRST = 0x1000000;
constexpr uint32_t GM_SK_MONITOR_FAST_LAST = 0x1FFFFFE;
constexpr uint32_t GM_SK_MONITOR_WARMUP_FIRST = 0x2000000;
constexpr uint32_t GM_SK_MONITOR_WARMUP_LAST = 0x2FFFFFE;
