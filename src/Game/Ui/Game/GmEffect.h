// The effects monitor: the row of icons showing what affects one agent (every effect on it,
// sorted into groups by skill type, and the mission status, counter and morale icons) or, in
// upkeep mode, the effects the agent maintains on others. The game view makes two for the
// controlled agent (children 77 and 114); the hero and pet commanders make more. Icons are laid
// out in rows or columns from the monitor's corner nearest to the screen's edge, mirrored when
// it moves across the middle. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_EFFECT_MSG_SET_AGENT = 85,         // p1 the agent id (uintptr_t), 0 none
    GM_EFFECT_MSG_SET_ICON_SIDE = 86,     // p1 -> float
    GM_EFFECT_MSG_SET_DISPLAY_MODE = 87,  // p1 the orientation override: 0 automatic, 1, 2
    GM_EFFECT_MSG_GET_CORNERS = 88,       // p1 -> uint32_t: the corner bits now
};

// Monitor styles.
constexpr uint32_t GM_EFFECT_STYLE_FILL_AREA = 0x1000;  // desired size: all it is given
constexpr uint32_t GM_EFFECT_STYLE_UPKEEP = 0x2000;
constexpr uint32_t GM_EFFECT_STYLE_COMPACT = 0x4000;

// Corner bits: the monitor's centre lies in the right half / the lower half of the screen; the
// monitor is taller than wide.
constexpr uint32_t GM_EFFECT_CORNER_RIGHT = 0x1;
constexpr uint32_t GM_EFFECT_CORNER_LOWER = 0x2;
constexpr uint32_t GM_EFFECT_CORNER_TALL = 0x4;

// Child codes of the icons.
constexpr uint32_t GM_EFFECT_CHILD_MISSION = 1;
constexpr uint32_t GM_EFFECT_CHILD_COUNTER = 2;
constexpr uint32_t GM_EFFECT_CHILD_MORALE = 3;
constexpr uint32_t CTL_EFFECT_SKILL_FIRST = 4;
constexpr uint32_t CTL_EFFECT_SKILL_TERM = 0x1000004;
constexpr uint32_t CTL_EFFECT_UPKEEP_FIRST = CTL_EFFECT_SKILL_TERM;
constexpr uint32_t CTL_EFFECT_UPKEEP_TERM = 0x2000004;

// The sort group of an icon by its child code and, for a skill effect, the skill's type;
// GM_EFFECT_GROUP_UNSORTED for a skill type no group takes (0, 30 and above).
constexpr uint32_t GM_EFFECT_GROUP_UNSORTED = 14;
uint32_t GmEffectSortGroup(uint32_t childCode, uint32_t skillType);
