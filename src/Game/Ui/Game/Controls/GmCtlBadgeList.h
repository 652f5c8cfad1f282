// The badge list: up to three 64 x 64 badge icons in a row (overlapping in the compact form),
// scaled down to the space the parent gives; each badge carries a tooltip text of its own or
// a value. Name tags over agents and the character panels show it. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t CHAR_BADGES = 3;

// The procedure; its create parameter is a GmCtlBadgeListParam (null: no badge).
void GmCtlBadgeListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmCtlBadgeListParam {
    uint32_t mask;  // bit i: badge i shown
};
// p1 of GM_CTL_BADGE_LIST_MSG_SET_TIP.
struct GmCtlBadgeListTip {
    uint32_t badge;        // < CHAR_BADGES (fatal "badgeIndex < CHAR_BADGES")
    const char16_t* text;  // coded; copied; null: none
};

enum : uint32_t {
    GM_CTL_BADGE_LIST_MSG_SET_MASK = 85,     // p1 the mask
    GM_CTL_BADGE_LIST_MSG_SET_VALUE = 86,    // p1 the value badges without a tip are given
    GM_CTL_BADGE_LIST_MSG_SET_TIP = 87,      // p1 const GmCtlBadgeListTip*
    GM_CTL_BADGE_LIST_MSG_SET_COMPACT = 88,  // p1 non-zero: the badges overlap
};

// The list's own size for a mask: 64 high; 64 a badge side by side, or 16 a badge after the
// first in the compact form.
void GmCtlBadgeListDesiredSize(uint32_t mask, bool compact, float* width, float* height);
