// The PvP item and upgrade lists of the creation window's pages: for a chosen agent, page,
// item type, profession and equipment slot, every PvP item (or PvP unlock) that fits, as an
// entry with its image and two lines of text, sorted, one kept selected. Locked unlocks stay
// listed, greyed and unselectable. Interactive thread only.
//
// The clients name some of what the lists use otherwise; the pairs:
//   AcctCliGetPvpUnlockName (index, 0)       ItemCliGetPvpUnlockName (index, 0, no codes)
//   ItemCliGetPvpItemRequirement             ItemCliGetPvpItemAttribute (true only for the
//                                            requirement modifier)
//   ItemCliGetEquipSlotOfType                ItemCliGetTypeEquipSlot
//   GmApiGetItemTypeText                     GmApiItemTypeText
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The list; create parameter PvpItemListParams.
void PvpItemListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One entry; create parameter PvpItemEntryParams.
void PvpItemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t { PVP_ITEM_LIST_ITEMS = 0, PVP_ITEM_LIST_UNLOCKS = 1 };
constexpr uint32_t PVP_ITEM_LIST_MASK_ALL = 0xFFFFFFFF;

struct PvpItemListParams {
    uint32_t agent;
    uint32_t upgradeMask;  // PVP_ITEM_LIST_MASK_ALL for the item list
    uint32_t kind;         // PVP_ITEM_LIST_ITEMS or PVP_ITEM_LIST_UNLOCKS
};

// The selection record (message 88): a profession past the tables or a slot past the
// equipment slots is fatal.
struct PvpItemListFilter {
    uint32_t agent;
    uint32_t group;  // the page
    uint32_t itemType;
    uint32_t profession;
    uint32_t slot;
};

struct PvpItemEntryParams {
    uint32_t agent;
    uint32_t slot;
    uint32_t index;  // 0: the special entry (the equipped item, or no upgrade)
    uint32_t kind;
};

enum : uint32_t {
    PVP_ITEM_LIST_MSG_GET_SELECTED = 85,  // p2 -> int32_t (-1: none)
    PVP_ITEM_LIST_MSG_HAS_ENTRIES = 86,   // p2 -> uint32_t
    PVP_ITEM_LIST_MSG_SELECT = 87,        // p1 the entry code; no notification
    PVP_ITEM_LIST_MSG_SET_FILTER = 88,    // p1 -> PvpItemListFilter
    PVP_ITEM_LIST_MSG_REFRESH = 89,
};
constexpr uint32_t PVP_ITEM_LIST_NOTIFY_SELECTED = 7;  // p1 the entry code

enum : uint32_t {
    PVP_ITEM_ENTRY_MSG_GET_CODE = 85,      // p2 -> uint32_t
    PVP_ITEM_ENTRY_MSG_SET_SELECTED = 86,  // p1 0 or 1
    PVP_ITEM_ENTRY_MSG_REFRESH = 87,
};
enum : uint32_t {
    PVP_ITEM_ENTRY_NOTIFY_PRESSED = 7,  // p1 the entry code
    PVP_ITEM_ENTRY_NOTIFY_PRESSED_ALT = 8,
};

enum : uint32_t {
    PVP_ITEM_LIST_CHILD_HEADER = 0,
    PVP_ITEM_LIST_CHILD_VIEW = 1,
};
enum : uint32_t {
    PVP_ITEM_ENTRY_CHILD_IMAGE = 0,
    PVP_ITEM_ENTRY_CHILD_NAME = 1,
    PVP_ITEM_ENTRY_CHILD_DESCRIPTION = 2,
};

// The entries' order: true when entry a goes after entry b.
uint32_t PvpItemListSortItems(uint32_t entryA, uint32_t entryB);
uint32_t PvpItemListSortUnlocks(uint32_t entryA, uint32_t entryB);

// What an entry shows, for the lists' tests and sorting: its code, whether it is shown
// greyed (a locked unlock, or an item whose attribute requirement is not met), and its
// name colour.
struct PvpItemEntryState {
    uint32_t code;
    bool locked;
    bool requirementUnmet;
    bool selected;
    uint32_t nameColor;
};
bool PvpItemEntryGetState(uint32_t entryFrame, PvpItemEntryState* out);

constexpr uint32_t PVP_ITEM_TEXT_NONE = 410, PVP_ITEM_TEXT_ITEMS = 394, PVP_ITEM_TEXT_UPGRADE = 54505;
constexpr uint32_t PVP_ITEM_COLOR_NAME = 0xFFF0F0F0, PVP_ITEM_COLOR_DESCRIPTION = 0xFFFFEAB8;
constexpr uint32_t PVP_ITEM_COLOR_NAME_LOCKED = 0xFFA0A0A0, PVP_ITEM_COLOR_DESCRIPTION_LOCKED = 0xFFB4B4B4;
constexpr uint32_t PVP_ITEM_COLOR_NAME_UNMET = 0xFFACACAC;
