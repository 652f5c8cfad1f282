// The skill card: the description panel of the skill lists and the deck builder, with the
// skill's icon, name, tag, stats and description; a skill can be dragged from it onto a bar.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The frame class (no create parameter). Laid out by the form "GmCtlSkList-Description-NoTag",
// or "GmCtlSkList-Description-Tag" while the tag shows.
void GmCtlSkCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_CTL_SK_CARD_MSG_SET_AGENT = 85,  // p1 agent id: the description at its level (0: the range)
    GM_CTL_SK_CARD_MSG_SET_FLAGS = 86,  // p1 GM_CTL_SK_CARD_FLAG_*
    GM_CTL_SK_CARD_MSG_SET_SKILL = 87,  // p1 skill id (0: none; unknown ids show none)
};
constexpr uint32_t GM_CTL_SK_CARD_FLAG_GREY = 0x1;         // the icon greyed
constexpr uint32_t GM_CTL_SK_CARD_FLAG_TAG_FIRST = 0x2;    // tag text 903
constexpr uint32_t GM_CTL_SK_CARD_FLAG_TAG_SECOND = 0x4;   // tag text 904

// Notifications to the parent. Drag allowed: p2 -> uint32_t answer (0 refuses, the default).
// Drag size: p2 -> MathVec2, 56 x 56 unless the parent writes another.
constexpr uint32_t GM_CTL_SK_CARD_NOTIFY_DRAG_SIZE = 7;
constexpr uint32_t GM_CTL_SK_CARD_NOTIFY_DRAG_ALLOWED = 8;

// Child codes: the icon, the stats (cost, activation, recharge, upkeep or sacrifice), the
// description (a scrolling view), the tag and the name.
enum : uint32_t {
    GM_CTL_SK_CARD_CHILD_ICON = 0,
    GM_CTL_SK_CARD_CHILD_STAT_FIRST = 1,
    GM_CTL_SK_CARD_CHILD_STAT_LAST = 4,
    GM_CTL_SK_CARD_CHILD_DESC = 5,
    GM_CTL_SK_CARD_CHILD_TAG = 6,
    GM_CTL_SK_CARD_CHILD_NAME = 7,
};
