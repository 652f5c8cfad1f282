// The item image control: one item as a square slot picture (a slot background, the item's
// icon, a state overlay, marks, a hotkey label and the stack count in digits). It shows an
// item of the item client, a PvP item or a PvP unlock, installs the matching item tooltip
// on itself, and shows a placeholder while the icon's file is still downloading. It takes no
// input: windows push their own class on top and say selected, dimmed, drag source or drop
// highlight through its flag word. Interactive thread only.
//
// The icon textures come from the UI icon caches: UiIconGetItem, UiIconGetPvpItem and
// UiIconGetUnlock; a composite item's icon file is resolved with CpsGetGeometry.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The child that stands in for an icon whose file has not arrived yet.
void GmCtlItemPlaceholderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_CTL_ITEM_TYPE_ITEM = 0,
    GM_CTL_ITEM_TYPE_PVP_ITEM = 1,
    GM_CTL_ITEM_TYPE_PVP_UNLOCK = 2,
    GM_CTL_ITEM_TYPES = 3,
};

// The create parameter (may be null: empty, flags 0, kind GM_CTL_ITEM_TYPES).
struct GmCtlItemImageParams {
    uint32_t flags;
    uint32_t variant;  // the PvP item icon's second key (its dye)
    uint32_t id;       // item id, PvP item index or PvP unlock index; 0: empty
    uint32_t kind;
};

// p1 of GM_CTL_ITEM_MSG_SET_ITEM.
struct GmCtlItemSetMsg {
    uint32_t variant;
    uint32_t id;
    uint32_t kind;
};

// p1 of GM_CTL_ITEM_MSG_SET_SIZE.
struct GmCtlItemSizeMsg {
    float width, height;
};

enum : uint32_t {
    GM_CTL_ITEM_MSG_GET_ITEM = 85,    // p2 -> u32
    GM_CTL_ITEM_MSG_GET_COUNT = 86,   // p2 -> u32
    GM_CTL_ITEM_MSG_SET_COUNT = 87,   // p1 count, or -1 for the item's own
    GM_CTL_ITEM_MSG_SET_FLAGS = 88,   // p1 flag word
    GM_CTL_ITEM_MSG_SET_HOTKEY = 89,  // p1 label code
    GM_CTL_ITEM_MSG_SET_ITEM = 90,    // p1 -> GmCtlItemSetMsg
    GM_CTL_ITEM_MSG_SET_SIZE = 91,    // p1 -> GmCtlItemSizeMsg
};

enum : uint32_t {
    GM_CTL_ITEM_FLAG_NO_FRAME = 0x1,
    GM_CTL_ITEM_FLAG_NO_BACKGROUND = 0x2,
    GM_CTL_ITEM_FLAG_SELECTED = 0x4,
    GM_CTL_ITEM_FLAG_DIMMED = 0x8,
    GM_CTL_ITEM_FLAG_SHOW_COUNT = 0x20,
    GM_CTL_ITEM_FLAG_MARK_A = 0x40,
    GM_CTL_ITEM_FLAG_MARK_B = 0x80,
    GM_CTL_ITEM_FLAG_TIP_BESIDE = 0x100,
    GM_CTL_ITEM_FLAG_HIDDEN_ICON = 0x200,
    GM_CTL_ITEM_FLAG_NO_TIP = 0x400,
    GM_CTL_ITEM_FLAG_HIGHLIGHT = 0x800,
    GM_CTL_ITEM_FLAG_DRAG_SOURCE = 0x1000,
};

// The placeholder's child code and its "file arrived" notification.
constexpr uint32_t GM_CTL_ITEM_CHILD_PLACEHOLDER = 0;
constexpr uint32_t GM_CTL_ITEM_NOTIFY_ICON_READY = 7;
// The flag preference that colours backgrounds by the item's rarity.
constexpr uint32_t GM_CTL_ITEM_PREF_RARITY = 88;
// The largest count drawn; a larger one (a caller's or a partner's) is drawn as it.
constexpr uint32_t GM_CTL_ITEM_COUNT_DRAWN_MAX = 9999;

// The item shown (0: none, or no image control on the frame).
uint32_t GmCtlItemImageGetItem(uint32_t frameId);

// --- What a slot picture is made of (the content build's rules) ---------------------------

constexpr uint32_t GM_CTL_ITEM_NO_CELL = 0xFFFFFFFF;
// The background cell (GM_CTL_ITEM_NO_CELL: no background) and the overlay cell.
uint32_t GmCtlItemImageBackgroundCell(uint32_t flags);
uint32_t GmCtlItemImageOverlayCell(uint32_t flags);
// The hotkey atlas cell of a label code; GM_CTL_ITEM_NO_CELL draws no label.
uint32_t GmCtlItemImageHotkeyCell(uint32_t code);
// The background's colour from the item's flag word (kind 0: its data flags, kind 1 the PvP
// row's; kind 2 has none) while the rarity preference is on.
uint32_t GmCtlItemImageRarityColor(uint32_t itemFlags);
// The digits of a stack count, most significant first; 0 and 1 draw none.
uint32_t GmCtlItemImageDigits(uint32_t count, uint32_t digits[4]);
// Whether the icon's source file is in the data archive (kind below GM_CTL_ITEM_TYPES, id
// not 0).
bool GmCtlItemImageIconFileReady(uint32_t id, uint32_t kind);
