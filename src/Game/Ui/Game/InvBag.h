// A bag pane: the positions of one bag slot of the player's inventory as a grid of item slots,
// following every change the item client reports and turning drops and double clicks into the
// requests the game view carries out. It never shows an item as moved before the item client
// says so. Interactive thread only.
//
// The clients name some of what the pane uses otherwise; the pairs:
//   the items of a bag by position   ItemCliInventoryGetBagContents
//   the positions of a bag slot      ItemCliInventoryGetBagSlotCount
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: the bag slot (by value).
void InvBagProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Style bits of the pane.
enum : uint32_t {
    INV_BAG_STYLE_NO_CAPTION = 0x1000,
    INV_BAG_STYLE_FIT_WIDTH = 0x2000,   // the column count follows the width (at least 5)
    INV_BAG_STYLE_CONTINUOUS = 0x4000,  // the first row goes on where the bags below left off
};

// The grid of a pane: columns and the continuation offset (the cells of the first row the
// bags below this one already fill).
struct InvBagGrid {
    uint32_t columns;
    uint32_t offset;
};
InvBagGrid InvBagGetGrid(uint32_t bagSlot, uint32_t style, float width, float scale);
// The lower-left corner of a position in a pane of that height (y grows upwards).
void InvBagPlace(const InvBagGrid& grid, uint32_t style, float height, float scale, uint32_t position, float* x, float* y);
// The pane's size for its position count.
void InvBagMeasureSize(const InvBagGrid& grid, uint32_t style, uint32_t count, float scale, float* width, float* height);

constexpr uint32_t INV_BAG_CHILD_FIRST = 2;  // child code of position 0
constexpr uint32_t INV_BAG_SLOT_FLAGS = 0xA05;
constexpr uint32_t INV_BAG_MSG_MOVE_HERE = 85;  // p1 -> InvSlotStore: into any free position
constexpr uint32_t INV_BAG_NOTIFY_DRAG_ENDED = 7;
constexpr uint32_t INV_BAG_NOTIFY_REBUILT = 8;

// The requests the pane posts for the game view.
constexpr uint32_t UI_MSG_INV_GET_AGENT = 0x100001A1;  // p2 -> agent, preset to the controlled one
constexpr uint32_t UI_MSG_INV_USE_ITEM = 0x100001A2;   // {item, agent}
constexpr uint32_t UI_MSG_INV_MOVE_ITEM = 0x100001A3;  // {item, bag slot, position (255 any), ask quantity}
