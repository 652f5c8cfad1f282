// The damage monitor: the skills that hurt the player's character lately, one line per skill
// with its icon, its name and, after repeated hits, the hit count, the damage summed per skill.
// Lines fade a few seconds after their last hit, except while the player's character lies
// dead, or while the pointer rests on a line's icon. The game view's child 15; its child 0 is a
// frame list whose items are the lines. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmDmgMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A line (an item of the monitor's list); create parameter GmDmgEntryData.
void GmDmgEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmDmgEntryData {
    uint32_t amount;
    uint32_t skillId;  // 0: a free line
};

constexpr uint32_t GM_DMG_MONITOR_CHILD_LIST = 0;

// Line messages.
enum : uint32_t {
    GM_DMG_ENTRY_MSG_RESET = 85,     // count 1, the count hidden
    GM_DMG_ENTRY_MSG_GET_AGE = 86,   // p1 -> float
    GM_DMG_ENTRY_MSG_GET_DATA = 87,  // p1 -> GmDmgEntryData
    GM_DMG_ENTRY_MSG_ADD_HIT = 88,
    GM_DMG_ENTRY_MSG_SET_DATA = 89,  // p1 -> GmDmgEntryData
    GM_DMG_ENTRY_MSG_GET_COUNT = 90,  // p1 -> uint32_t
};
enum : uint32_t {
    GM_DMG_ENTRY_CHILD_ICON = 0,  // the effect floater
    GM_DMG_ENTRY_CHILD_NAME = 1,
    GM_DMG_ENTRY_CHILD_COUNT = 2,
};

constexpr float GM_DMG_ENTRY_FADE_AFTER = 4.75f;
constexpr uint32_t GM_DMG_TEXT_COUNT = 55319;
