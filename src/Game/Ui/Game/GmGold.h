// Money in the game windows: the gold display (a read-only figure of platinum and gold with
// their icons, which can drag the carried or the stored purse) and the gold edit (two number
// boxes with spinners between a minimum and a maximum). The windows create them as children
// and choose their behaviour by style bits. Both read the item client's two purses; the
// storage purse is ItemCliGetStorageGold and the money text ItemCliFormatValue.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Amounts are unsigned gold; 1000 gold make one platinum.
constexpr uint32_t GOLD_PLATINUM = 1000;
constexpr uint32_t GOLD_CARRIED_MAX = 100000;
constexpr uint32_t GOLD_STORAGE_MAX = 1000000;

// The most that may move from the purse into the storage, and back.
uint32_t GmGoldGetMaxDeposit();
uint32_t GmGoldGetMaxWithdraw();

// --- Gold display -------------------------------------------------------------------------

void GmGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmGoldIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GOLD_STYLE_ALIGN_LEFT = 0x1000;
constexpr uint32_t GOLD_STYLE_ALWAYS_PLATINUM = 0x2000;
constexpr uint32_t GOLD_STYLE_NO_DRAG = 0x4000;
constexpr uint32_t GOLD_STYLE_CARRIED = 0x8000;
constexpr uint32_t GOLD_STYLE_STORAGE = 0x10000;
constexpr uint32_t GOLD_STYLE_SHOW_AFFORDABILITY = 0x20000;
constexpr uint32_t GOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT = 0x40000;
constexpr uint32_t GOLD_STYLE_SINGLE_FIGURE = 0x80000;

constexpr uint32_t GOLD_ICON_DRAG_CARRIED = 0x1000;
constexpr uint32_t GOLD_ICON_DRAG_STORAGE = 0x2000;

constexpr uint32_t DRAG_TYPE_GOLD_CARRIED = 3;
constexpr uint32_t DRAG_TYPE_GOLD_STORAGE = 4;

enum : uint32_t {
    GOLD_CHILD_ICON_GOLD = 0,
    GOLD_CHILD_ICON_PLATINUM = 1,
    GOLD_CHILD_FIGURE_GOLD = 2,
    GOLD_CHILD_FIGURE_PLATINUM = 3,
    GOLD_CHILD_LABEL = 4,
};

constexpr uint32_t GOLD_MSG_SET_AMOUNT = 85;  // p1 = amount
constexpr uint32_t GOLD_NOTIFY_DRAG_END = 7;  // p1 = the drag-end record

// The figures' colours.
constexpr uint32_t GOLD_COLOR_DEFAULT = 0xFFFFEAB8;
constexpr uint32_t GOLD_COLOR_WARNING = 0xFFFC423B;

// --- Gold edit ----------------------------------------------------------------------------

void GmGoldEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GOLD_EDIT_STYLE_DEPOSIT = 0x1000;
constexpr uint32_t GOLD_EDIT_STYLE_WITHDRAW = 0x2000;
constexpr uint32_t GOLD_EDIT_STYLE_CARRIED = 0x4000;
constexpr uint32_t GOLD_EDIT_STYLE_TRACKING = 0x7000;

enum : uint32_t {
    GOLD_EDIT_CHILD_EDIT_GOLD = 0,
    GOLD_EDIT_CHILD_EDIT_PLAT = 1,
    GOLD_EDIT_CHILD_ICON_GOLD = 2,
    GOLD_EDIT_CHILD_ICON_PLAT = 3,
    GOLD_EDIT_CHILD_SPIN_GOLD = 4,
    GOLD_EDIT_CHILD_SPIN_PLAT = 5,
};

enum : uint32_t {
    GOLD_EDIT_MSG_TRACK = 85,       // p1 on / off
    GOLD_EDIT_MSG_GET_VALUE = 86,   // p2 -> u32
    GOLD_EDIT_MSG_GET_MAX = 87,     // p2 -> u32
    GOLD_EDIT_MSG_SET_VALUE = 88,   // p1 amount
    GOLD_EDIT_MSG_SET_TO_MAX = 89,  // -
    GOLD_EDIT_MSG_SET_MAX = 90,     // p1 maximum
    GOLD_EDIT_MSG_SET_MIN = 91,     // p1 minimum
};

enum : uint32_t {
    GOLD_EDIT_NOTIFY_VALUE = 7,      // p1 = the new value
    GOLD_EDIT_NOTIFY_MAX = 8,        // p1 = the new maximum
    GOLD_EDIT_NOTIFY_BELOW_MIN = 9,  // the recomputed maximum is below the minimum
};

// One spinner step of the edit's value: upward a wrap gives the maximum; downward a step
// larger than the value changes nothing; then the maximum and the minimum apply.
uint32_t GmGoldEditStep(uint32_t value, int32_t step, uint32_t minimum, uint32_t maximum);
