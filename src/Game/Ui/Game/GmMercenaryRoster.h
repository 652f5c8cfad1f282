// The mercenary roster: the account's mercenary slots (heroes that wear the look of one of
// the account's characters) as a row of small figures, a large turning preview of the chosen
// slot, and the two changes a player makes: give the current character's look to an empty
// slot with a chosen chatter, or clear an occupied slot after typing the mercenary's name.
// The game view opens it as a floating dialog. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window (no create parameter), its slot picker, one picker icon (create parameter: the
// slot index) and the preview figure.
void GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMercenaryIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMercenaryPreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The slots the account owns: the totals of its three mercenary features, at most 8.
uint32_t GmMercenarySlotCount();
// The chatter after a step of d from c: below 0 wraps to the last, past the last to 0.
uint32_t GmMercenaryChatterStep(uint32_t chatter, int32_t d);
uint32_t GmMercenaryChatterText(uint32_t chatter);  // fatal past GM_MERCENARY_CHATTERS

constexpr uint32_t GM_MERCENARY_CHATTERS = 14;
constexpr uint32_t GM_MERCENARY_FEATURES[3] = {119, 120, 121};

// Children of the window.
enum : uint32_t {
    GM_MERCENARY_CHILD_APPLY = 0,  // clears the chosen slot, after the confirmation
    GM_MERCENARY_CHILD_CANCEL = 1,
    GM_MERCENARY_CHILD_RANDOM = 2,  // gives the current look to the chosen slot
    GM_MERCENARY_CHILD_PREVIEW = 3,
    GM_MERCENARY_CHILD_SPINNER = 4,
    GM_MERCENARY_CHILD_COST = 5,
    GM_MERCENARY_CHILD_INFO = 6,
    GM_MERCENARY_CHILD_PICKER = 7,
    GM_MERCENARY_CHILD_CONFIRM = 8,
};
// Texts of the info line: an occupied slot (its name as the first string), an empty one that
// cannot take the current look (it already is a mercenary), one that can.
constexpr uint32_t GM_MERCENARY_TEXT_OCCUPIED = 8, GM_MERCENARY_TEXT_TAKEN = 93733, GM_MERCENARY_TEXT_FREE = 93734;
constexpr uint32_t GM_MERCENARY_TEXT_CONFIRM = 93646;

// Messages of the picker (p1).
enum : uint32_t {
    GM_MERCENARY_PICKER_MSG_SET_VALUE = 99,   // a value kept for the caller; refreshes
    GM_MERCENARY_PICKER_MSG_SELECT = 100,     // the selected slot
    GM_MERCENARY_PICKER_MSG_SET_COUNT = 101,  // how many icons
    GM_MERCENARY_PICKER_MSG_REFRESH = 102,
};
// Picker and icon notification: p1 = the index clicked.
constexpr uint32_t GM_MERCENARY_NOTIFY_CLICK = 9;
constexpr uint32_t GM_MERCENARY_PICKER_CHILD_ICONS = 0;
// Icon message: p1 = selected or not.
constexpr uint32_t GM_MERCENARY_ICON_MSG_SELECT = 99;
// Preview message: p1 = the slot (below 8, fatal otherwise).
constexpr uint32_t GM_MERCENARY_PREVIEW_MSG_SLOT = 100;

// The figures fade in over a second, stepped by a timer of a 60th of a second.
constexpr float GM_MERCENARY_FADE_SECONDS = 1.0f, GM_MERCENARY_FADE_STEP = 0.01666f;
constexpr uint32_t GM_MERCENARY_COLOR_ICON = 0xFF100060, GM_MERCENARY_COLOR_ICON_SELECTED = 0xFFF0D050;
constexpr uint32_t GM_MERCENARY_COLOR_PREVIEW = 0xFF808080;
