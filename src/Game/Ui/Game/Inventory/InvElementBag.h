// The material storage (bag slot 5 of the account storage): one position per material
// element, so a material only ever goes to its own element's slot and stacks there. The pane
// shows a material slot for each displayed element with the element's icon and the stored
// quantity; a dragged material lights up its own element's slot wherever the pointer is.
// Interactive thread only.
//
// The clients name some of what the pane uses otherwise; the pairs:
//   the items of the bag by element   ItemCliInventoryGetBagContents
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: the bag slot (by value).
void InvElementBagProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One element's slot; create parameter: the element index (by value).
void InvElementSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t INV_ELEMENT_NONE = 41;  // an item's modifier 592 without a material

// Whether the pane shows a slot for the element (not none, not hidden, with a place).
bool InvElementIsShown(uint32_t element);
// The pane's measured height for that many slots: three a row.
float InvElementBagMeasureHeight(uint32_t slots);

constexpr uint32_t INV_ELEMENT_BAG_WIDTH = 208;
constexpr uint32_t INV_ELEMENT_BAG_MSG_STORE = 85;  // p1 -> InvSlotStore (as the bag pane's)
constexpr uint32_t INV_ELEMENT_BAG_NOTIFY_DRAG_ENDED = 7;

enum : uint32_t {
    INV_ELEMENT_SLOT_MSG_HIGHLIGHT = 86,  // p1 = on
    INV_ELEMENT_SLOT_MSG_SET_ITEM = 87,   // p1 = item id or 0
};
constexpr uint32_t INV_ELEMENT_SLOT_NOTIFY_CLICK = 7;       // p1 -> MathVec2 in the parent
constexpr uint32_t INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED = 10;
constexpr uint32_t INV_ELEMENT_SLOT_CHILD_QUANTITY = 1;

// The quantity's colours.
constexpr uint32_t INV_ELEMENT_COLOR_HIGHLIGHT = 0xFFFFFFFF;
constexpr uint32_t INV_ELEMENT_COLOR_STORED = 0xFFFFEAB8;
constexpr uint32_t INV_ELEMENT_COLOR_EMPTY = 0xFFA0A0A0;
// The icon looks, by image list.
enum : uint32_t { INV_ELEMENT_LOOK_BRIGHT = 0, INV_ELEMENT_LOOK_NORMAL = 1, INV_ELEMENT_LOOK_DIM = 2 };
// The look and colour a slot draws with.
uint32_t InvElementSlotLook(bool highlighted, uint32_t quantity);
uint32_t InvElementSlotColor(bool highlighted, uint32_t quantity);
