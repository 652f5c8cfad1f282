// The inventory's item slot: one place that holds one item (a bag position, a bag bar position,
// an equipment slot). It shows its item through the item image control pushed on top of it,
// starts drags of the item, judges and receives drops and tells its parent what happened; the
// parent decides what a drop means for its bag or equipment. The item moves only when the
// item client says so: a drop asks, it never shows the item as moved. Interactive thread only.
//
// The clients name some of what the slot uses otherwise; the pairs:
//   the dye request of one dye    ItemCliMixDyes
//   salvage start (message 119)   ItemCliApplyItemToInventory
//   a type's dye class            ItemCliGetTypeEquipSlot (9: not worn, dyed at once)
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrTexture.h"

void InvSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The drag-over answer of a slot (0: refused) to a drag of a type with an item payload, for
// a slot showing slotItem with these flags and equipment mask. The item client's reads decide.
struct InvSlotState {
    uint32_t itemId;
    uint32_t flags;
    uint32_t equipMask;
};
uint32_t InvSlotDragAnswer(const InvSlotState& slot, uint32_t dragType, uint32_t dragItem);
// The image control's flag word of a slot (see the flag tables of both).
uint32_t InvSlotImageFlags(uint32_t slotFlags, uint32_t artKind, uint32_t itemId, bool dropHighlight, uint32_t tradeMark);

// Slot flags (message INV_SLOT_MSG_SET_FLAGS).
enum : uint32_t {
    INV_SLOT_ACCEPT_EMPTY_BAG = 0x1,
    INV_SLOT_ACCEPT_FULL_BAG = 0x2,
    INV_SLOT_ACCEPT_ITEM = 0x4,
    INV_SLOT_UNUSABLE = 0x8,
    INV_SLOT_MARK = 0x20,
    INV_SLOT_MARK_B = 0x40,
    INV_SLOT_TIP_BESIDE = 0x80,
    INV_SLOT_LOCKED = 0x100,
    INV_SLOT_REJECT_EQUIPPED = 0x200,
    INV_SLOT_HIGHLIGHT = 0x400,
    INV_SLOT_SHOW_COUNT = 0x800,
    INV_SLOT_DRAGGING = 0x1000,  // the slot's own: its item is dragged or in a use mode
};

// Drag types (the frame system's drag value); the payload of 5-15 is an item id.
enum : uint32_t {
    DRAG_TYPE_BOOK = 1,  // payload -> {u32, u32}
    DRAG_TYPE_ITEM = 5,
    DRAG_TYPE_BAG = 6,
    DRAG_TYPE_USE_APPLY = 11,
    DRAG_TYPE_USE_DYE = 12,
    DRAG_TYPE_USE_TOOL = 13,
    DRAG_TYPE_USE_SALVAGE = 14,
    DRAG_TYPE_USE_TARGETED = 15,
};

// Drag-over answers.
enum : uint32_t {
    INV_SLOT_ANSWER_APPLY = 2,
    INV_SLOT_ANSWER_STORE = 3,
    INV_SLOT_ANSWER_EQUIP = 6,
    INV_SLOT_ANSWER_DYE = 7,
    INV_SLOT_ANSWER_OPEN_BAG = 8,  // a bag in use: hovering opens it, a drop does nothing
    INV_SLOT_ANSWER_SALVAGE = 11,
    INV_SLOT_ANSWER_SALVAGE_ALT = 12,
    INV_SLOT_ANSWER_TOOL = 13,
};

// Messages from the parent.
struct InvSlotUseMode {
    uint32_t dragType;
    HGrTexture texture;  // the cursor overlay, or null; the slot keeps an alias of its own
};
enum : uint32_t {
    INV_SLOT_MSG_USE_MODE = 92,   // p1 -> InvSlotUseMode
    INV_SLOT_MSG_SET_ART = 93,    // p1 = art kind (15: none)
    INV_SLOT_MSG_SET_MASK = 94,   // p1 = equipment mask
    INV_SLOT_MSG_SET_FLAGS = 95,  // p1 = slot flags
    INV_SLOT_MSG_SET_KEY = 96,    // p1 = hotkey label code or 0
    INV_SLOT_MSG_SET_ITEM = 97,   // p1 = item id or 0
    INV_SLOT_MSG_SET_TRADE = 98,  // p1 = in-trade mark
};
constexpr uint32_t INV_SLOT_ART_NONE = 15;

// Notifications to the parent.
struct InvSlotStore {
    uint32_t itemId;
    uint32_t split;  // 1: the player asked to split the stack
};
enum : uint32_t {
    INV_SLOT_NOTIFY_BOOK = 7,          // p1 = the book payload
    INV_SLOT_NOTIFY_CLICK = 8,         // p1 -> MathVec2 in the parent
    INV_SLOT_NOTIFY_DOUBLE_CLICK = 9,  // p1 -> MathVec2 in the parent
    INV_SLOT_NOTIFY_HOVER = 10,        // p1 = the slot's item
    INV_SLOT_NOTIFY_STORE = 11,        // p1 -> InvSlotStore
    INV_SLOT_NOTIFY_EQUIP = 12,        // p1 = item
    INV_SLOT_NOTIFY_DRAG_ENDED = 13,
};

// The requests the slot posts for the game view to carry out (it also posts
// UI_MSG_ITEM_TIP_SHOWN on a click and follows UI_MSG_ICON_DROPPED, an item's look).
constexpr uint32_t UI_MSG_INV_APPLY_ITEM = 0x100001A7;  // {unused, level, target item, applied item}
constexpr uint32_t UI_MSG_INV_DYE_ITEM = 0x10000195;    // {dye, target item}
constexpr uint32_t UI_MSG_INV_SALVAGE = 0x10000102;     // {target item, tool}

constexpr float INV_SLOT_DRAG_DISTANCE = 3.0f;  // a shorter move is part of a click
constexpr float INV_SLOT_HOVER_SECONDS = 0.5f;

// The art and sounds of the use modes and the slot's cursors (archive file ids). The use
// textures and the use-mode and salvage cursors are our own pictures (the test archive's
// inv_use_* and inv_cursor_*); the rest are the game's shared cursors.
constexpr uint32_t INV_USE_TEXTURE_APPLY = 109070;  // A: an upgrade applied, most tools
constexpr uint32_t INV_USE_TEXTURE_DYE = 109071;    // B: a dye (tinted by it), a targeted item
constexpr uint32_t INV_USE_TEXTURE_TOOL = 109072;   // C: a tool of kind 1
// The slot backgrounds (52 x 64 images of a 260 x 256 art, 20 of them, image n for art kind n):
// the second art for players whose appearance field 6 is set. Our own numbered cells.
constexpr uint32_t INV_SLOT_BACKGROUND_ART = 109082;
constexpr uint32_t INV_SLOT_BACKGROUND_ART_SECOND = 109083;
constexpr uint32_t INV_CURSOR_SLOT = 134684;        // over a filled slot, hot spot (7, 14)
constexpr uint32_t INV_CURSOR_ACCEPT = 9075;
constexpr uint32_t INV_CURSOR_REFUSE = 8957;
constexpr uint32_t INV_CURSOR_REFUSE_ART = 89820;       // laid over a refusing cursor
constexpr uint32_t INV_CURSOR_USE = 109073;             // a use mode; its picture is the use texture
constexpr uint32_t INV_CURSOR_SALVAGE_FIRST = 109074;   // salvage answers 12 and 8, and refused
constexpr uint32_t INV_CURSOR_SALVAGE_SECOND = 109075;  // salvage answer 11
constexpr uint32_t INV_SOUND_APPLY = 91630;
constexpr uint32_t INV_SOUND_DYE = 91632;
constexpr uint32_t INV_SOUND_TOOL = 91634;
