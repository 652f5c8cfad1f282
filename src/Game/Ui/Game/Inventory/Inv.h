// The inventory window (the game view's floating dialog "Inventory"): the bag bar with the
// trash, one open bag pane and the equipment pane of the character or hero the roster shows.
// The open bag is remembered across logins (value preference 9). A bag changes only when the
// item client says so; the trash destroys an item only after the player confirms.
// Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   the bag move between bar positions (item message 116)   ItemCliSendBagSlotValue
//   a bag in use into a bag position (item message 125)      ItemCliUnequipBag
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: non-zero for a locked window (by value), which ignores bag clicks and the
// bag hotkeys (the aggregate window shows the carried bags instead).
void InvProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The bag bar: five bag positions and the trash.
void InvBagsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The trash slot: takes items and empty bags, and destroys one once the player confirms.
void InvTrashProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The mobile HUD's item interaction strip (base: the toolkit's tooltip control): three
// buttons shown while a clicked item is selected. They do nothing more in this window.
void InvItemInteractionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t INV_INTERACTION_BUTTONS = 3;  // child codes 0-2
constexpr uint32_t INV_INTERACTION_NONE = 0xFFFFFFFF;  // the item word of "none selected"

// What a drop of an item on a bar position does (split: the player asked to split a stack).
void InvBagsDropOnSlot(uint32_t position, uint32_t item, uint32_t split);

constexpr uint32_t INV_BAR_POSITIONS = 5;
constexpr uint32_t INV_BAG_NONE = 21;
constexpr uint32_t INV_PREF_OPEN_BAG = 9;  // value preference: the open bag slot + 1

// The window's children.
enum : uint32_t {
    INV_CHILD_BAR = 6,  // 0-4: the open bag's pane, by bag slot
    INV_CHILD_EQUIPMENT = 7,
    INV_CHILD_HEADER = 8,
    INV_CHILD_ROSTER = 9,
    // The mobile HUD only:
    INV_CHILD_TIP = 10,           // the tooltip pane: the clicked item's tooltip, or a tip shown here
    INV_CHILD_INTERACTIONS = 11,  // InvItemInteractionsProc
    INV_CHILD_GOLD = 12,          // the carried gold
};
constexpr uint32_t INV_BAR_CHILD_TRASH = 5;  // 0-4: the bar positions
constexpr uint32_t INV_TRASH_CHILD_CONFIRM = 0;

// Messages of the window (from the game view).
enum : uint32_t {
    INV_MSG_KEEP_BAG_4 = 85,   // the aggregate window opened: only bag 4 stays open here
    INV_MSG_REOPEN = 86,       // it closed: the remembered bag opens again
    INV_MSG_OPEN_BAG = 87,     // p1 = bag slot
    INV_MSG_TOGGLE_BAG = 88,   // p1 = bag slot
};
constexpr uint32_t INV_BAR_MSG_OPEN_BAG = 85;  // p1 = the open bag slot (INV_BAG_NONE: none)

// Notifications of the window to the game view.
enum : uint32_t {
    INV_NOTIFY_BAG_OPENED = 7,   // p1 = bag slot
    INV_NOTIFY_CARRIED_BAG = 8,  // the player opened a carried bag 0-3: the aggregate window closes
    INV_NOTIFY_MAY_CHANGE = 9,   // p2 -> u32 reply: non-zero while bag changes are not allowed
    INV_NOTIFY_EQUIP_SETS = 10,
    INV_NOTIFY_PVP_ITEM = 11,
};
// Notifications of the bar to the window.
constexpr uint32_t INV_BAR_NOTIFY_CLICK = 7;  // p1 = bag slot
constexpr uint32_t INV_BAR_NOTIFY_HOVER = 8;  // p1 = bag slot: a drag waited over it

// The key commands of bags 0-3 (bag 4 has none).
constexpr uint32_t INV_KEY_FIRST_BAG = 178;
constexpr uint32_t INV_KEY_BAGS = 4;
