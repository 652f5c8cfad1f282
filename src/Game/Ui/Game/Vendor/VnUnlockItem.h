// The PvP item unlock page of the vendor frame (service kind 15): twelve item-type buttons
// choose which upgrades the server lists, the list groups them by profession, the selection's
// price in reward points (stat 11) is shown, and the unlock is a transaction of one item. The
// result comes back as the vendor results, after which the server puts the unlocked item in
// place of the old one. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 15).
void VnUnlockItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A profession's group of entries; its create parameter is the group code (a profession, or
// VN_UNLOCK_ITEM_GROUP_NO_HEADER for the upgrades of other items' types, which has no header).
void VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An upgrade's entry (the vendor item entry with an "unlocked" tag); create parameter -> id.
void VnUnlockItemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An item-type button: 32 x 32, a radio button showing the type's picture.
void VnUnlockItemTypeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The item-type names of the type buttons' tooltips belong to the game view, above this
// module: the program hands the lookup in at its start (type, item flags -> text id).
// Without it the buttons have no tooltip.
typedef uint32_t (*VnItemTypeTextProc)(uint32_t itemType, uint32_t flags);
void VnSetItemTypeText(VnItemTypeTextProc proc);

enum : uint32_t {
    VN_UNLOCK_ITEM_CHILD_UNLOCK = 1,
    VN_UNLOCK_ITEM_CHILD_LEAVE = 2,
    VN_UNLOCK_ITEM_CHILD_ERROR = 3,
    VN_UNLOCK_ITEM_CHILD_DETAIL = 4,
    VN_UNLOCK_ITEM_CHILD_LIST = 5,  // the scrolling view of the groups
    VN_UNLOCK_ITEM_CHILD_POINTS = 6,
    VN_UNLOCK_ITEM_CHILD_PRICE = 7,
    VN_UNLOCK_ITEM_CHILD_HELP = 8,
    VN_UNLOCK_ITEM_CHILD_TYPE_FIRST = 9,  // to 20, one per entry of VN_UNLOCK_ITEM_TYPES
    VN_UNLOCK_ITEM_CHILD_TYPE_LAST = 20,
};
constexpr uint32_t VN_UNLOCK_ITEM_TYPE_COUNT = 12;
// The item type of each type button, by child code from VN_UNLOCK_ITEM_CHILD_TYPE_FIRST.
extern const uint32_t VN_UNLOCK_ITEM_TYPES[VN_UNLOCK_ITEM_TYPE_COUNT];

enum : uint32_t { VN_UNLOCK_ITEM_GROUP_CHILD_HEADER = 0, VN_UNLOCK_ITEM_GROUP_CHILD_LIST = 1 };
constexpr uint32_t VN_UNLOCK_ITEM_GROUP_NO_HEADER = 11;
enum : uint32_t {
    VN_UNLOCK_ITEM_GROUP_MSG_CLEAR_SELECTION = 85,
    VN_UNLOCK_ITEM_GROUP_MSG_ADD = 87,           // p1 -> item id
    VN_UNLOCK_ITEM_GROUP_MSG_GET_SELECTED = 89,  // p2 -> uint32_t: the selected item, 0 for none
};
// To the outer list: a double-clicked entry, the selection removed, and an entry selected
// (after asking to be the selected group, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT), p1 its item.
enum : uint32_t {
    VN_UNLOCK_ITEM_GROUP_NOTIFY_ACTIVATE = 9,
    VN_UNLOCK_ITEM_GROUP_NOTIFY_CLEARED = 10,
    VN_UNLOCK_ITEM_GROUP_NOTIFY_SELECTED = 11,
};
constexpr uint32_t VN_UNLOCK_ITEM_ENTRY_CHILD_TAG = 4;

enum : uint32_t {
    VN_UNLOCK_ITEM_TYPE_MSG_GET = 96,  // -, uint32_t* out the type
    VN_UNLOCK_ITEM_TYPE_MSG_SET = 97,  // type (one of VN_UNLOCK_ITEM_TYPES), -
};

// The server's upgrades of the chosen type ({kind, count, item ids}), and an unlocked
// upgrade's replacement ({kind, old item, new item}).
constexpr uint32_t UI_MSG_VENDOR_UNLOCK_ITEMS = 0x100000b8;
constexpr uint32_t UI_MSG_VENDOR_ITEM_REPLACED = 0x100000bc;

// Item data type of the upgrades (components).
constexpr uint32_t VN_ITEM_TYPE_COMPONENT = 8;
// The reward points kind of an upgrade: 0 for one of no other type, 1 for the upgrades of the
// known weapon and armour types; false for a target type it has no kind for.
bool VnUnlockItemKind(uint32_t targetType, uint32_t* kind);
// The type button's picture in its art list: one more while pushed.
uint32_t VnUnlockItemTypeImage(uint32_t itemType, bool pushed);
