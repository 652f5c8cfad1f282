// The agent status control: one agent's health and energy bars, its name, its status dots
// and combo marker and, for party members in an outpost, a party icon. The player's own bars
// on the HUD (the game view's children 119 and 120), the target frame and the commanders use
// it. Its bars follow the agent views' stats every frame; a click selects the agent (or
// announces its state to the party). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The procedure; its create parameter is the agent id itself (0: none yet).
void GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles.
enum : uint32_t {
    AGENT_STATUS_STYLE_COMPACT = 0x1000,
    AGENT_STATUS_STYLE_THIN = 0x2000,
    AGENT_STATUS_STYLE_ACTION = 0x4000,
    AGENT_STATUS_STYLE_HIGHLIGHT = 0x8000,
    AGENT_STATUS_STYLE_SHOW_ENERGY = 0x10000,
    AGENT_STATUS_STYLE_SHOW_HEALTH = 0x20000,
    AGENT_STATUS_STYLE_SHOW_GONE = 0x40000,
    AGENT_STATUS_STYLE_BARS_ONLY = 0x80000,
    AGENT_STATUS_STYLE_TEAM_COLOR = 0x100000,
    AGENT_STATUS_STYLE_BAR_WIDE = 0x200000,
    AGENT_STATUS_STYLE_ASSUME_FULL = 0x400000,
    AGENT_STATUS_STYLE_BAR_FLAT = 0x800000,
    AGENT_STATUS_STYLE_BAR_MOBILE = 0x1000000,
};

// Messages.
enum : uint32_t {
    GM_AGENT_STATUS_MSG_SET_AGENT = 85,     // p1 agent id
    GM_AGENT_STATUS_MSG_ENABLE = 86,        // p1 0: disabled
    GM_AGENT_STATUS_MSG_SET_PLAYER = 87,    // p1 player id
    GM_AGENT_STATUS_MSG_SET_SELECTED = 88,  // p1 non-zero: selected
    GM_AGENT_STATUS_MSG_LABEL_NAME = 89,    // passed to the name label as its 90
    GM_AGENT_STATUS_MSG_LABEL_PROFESSIONS = 90,  // passed to the name label as its 91
};

enum : uint32_t {
    GM_AGENT_STATUS_CHILD_ACTION = 0,
    GM_AGENT_STATUS_CHILD_PARTY_ICON = 1,
    GM_AGENT_STATUS_CHILD_NAME = 2,
    GM_AGENT_STATUS_CHILD_HEALTH = 3,
    GM_AGENT_STATUS_CHILD_ENERGY = 4,
    GM_AGENT_STATUS_CHILD_DOTS = 5,
};

// A stat as the bar shows it: fraction of the maximum (0..1), maximum, signed rate, the
// largest reachable fraction and the status word.
struct GmAgentStatusStat {
    float fraction;
    uint32_t maximum;
    float rate;
    float cap;
    uint32_t flags;
};
// Reads of the clients below (GmAgentStatusReads.cpp): the agent views' health or energy
// stat of the agent (a dead one reads empty), its team colour id and name colour (ARGB), and
// the player's place in the own party (false when not in it).
GmAgentStatusStat GmAgentStatusReadStat(uint32_t agent, bool health);
uint32_t GmAgentStatusReadTeamColor(uint32_t agent);
uint32_t GmAgentStatusReadNameColor(uint32_t agent);
bool GmAgentStatusReadPartyIndex(uint32_t player, uint32_t* index);
// Whether the map is an outpost, whether the player only observes, and the controlled agent.
bool GmAgentStatusReadInOutpost();
bool GmAgentStatusReadObserving();
uint32_t GmAgentStatusReadControlled();
// What a stat bar is given.
struct GmAgentStatusFill {
    uint32_t value;    // of 2048
    uint32_t lowMax;   // of 2048: beyond it out of reach
    int32_t arrows;    // rate arrows, signed
    bool hasNumber;    // bars-only: the number is shown
    uint32_t number;
};
constexpr uint32_t GM_AGENT_STATUS_RANGE = 2048;
// The fill of a bar: scale 0 for none; rate divisor and shown minimum of the stat; the
// number and arrows only in the bars-only style.
GmAgentStatusFill GmAgentStatusFillBar(const GmAgentStatusStat& stat, float scale, float divisor, float shownMin,
                                       bool barsOnly);
// The name colour of the state bits (0x1 dead, 0x2 disabled, 0x8 gone, 0x10 selected).
uint32_t GmAgentStatusNameColor(uint32_t state, bool highlightStyle);
