// The starting-equipment colour page of character creation ("ItemColor", shown on the body
// page): one group per visible body slot (head, torso, legs, hands, feet) with the slot's
// item icon and a row of colour swatches; a pick asks the creation context to dye that slot's
// item. The head group's check box decides whether the preview wears the head item. Only the
// group under the pointer is at full opacity. Created with the creation context as its
// creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrItemColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t CR_ITEM_COLOR_GROUPS = 5;  // creation slots 0..4; group s is child s
constexpr uint32_t CR_ITEM_COLOR_CHILD_LABEL = 5;  // slot s's label is child s + 5

// A group's children.
enum : uint32_t {
    CR_ITEM_GROUP_CHILD_SHOW_HEAD = 0,
    CR_ITEM_GROUP_CHILD_ICON = 1,
    CR_ITEM_GROUP_CHILD_COLORS = 2,
};

// A group's messages.
enum : uint32_t {
    CR_ITEM_GROUP_MSG_COLOUR = 85,  // p1 = item colour
    CR_ITEM_GROUP_MSG_ITEM = 86,    // p1 = item id or 0
    CR_ITEM_GROUP_MSG_REFRESH = 87,
};

// The swatch showing an item colour in the starting list; -1 when the list lacks it.
int32_t CrItemColorSwatchOf(uint32_t colour);
// A group's opacity while the pointer is elsewhere: the slot that starts lit for a
// profession at full, the others dimmed.
float CrItemColorOpacity(uint32_t profession, uint32_t slot);
