// The reward points display of the unlock pages: either the points the player has to spend
// (REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL) or the price of the selected unlock in those
// points, coloured by whether the player can pay it (style bit 0x1000). The page asks a price
// display whether its price can be paid. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnRewardPointsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t REWARD_POINTS_STYLE_COLORED = 0x1000;
constexpr uint32_t REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL = 0x2000;

// Unlock kinds: 0 and 1 items, 2 and 3 skills, 4 nothing to price.
constexpr uint32_t REWARD_POINTS_KIND_NONE = 4;
constexpr uint32_t REWARD_POINTS_KINDS = 5;

// Price displays only (a points display asking is a programming error).
enum : uint32_t {
    REWARD_POINTS_MSG_CAN_AFFORD = 85,  // -, uint32_t* out 0 or 1
    REWARD_POINTS_MSG_SET_PRICE = 86,   // price, -
    REWARD_POINTS_MSG_SET_KIND = 87,    // kind, -
};
constexpr uint32_t REWARD_POINTS_CHILD_TEXT = 0;

constexpr uint32_t REWARD_POINTS_COLOR_PAYABLE = 0xFFFFEAB8;
constexpr uint32_t REWARD_POINTS_COLOR_SHORT = 0xFFFC423B;

// Whether a price of a kind can be paid from the points: never for kind 4 (or beyond).
bool VnRewardPointsPayable(uint32_t kind, uint32_t price, uint32_t points);
