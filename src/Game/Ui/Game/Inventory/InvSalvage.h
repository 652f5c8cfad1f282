// The salvage window (the game view's floating dialog "Salvage"): when the server offers a
// choice for an item being salvaged, the player takes one of its upgrade components or its
// materials, or cancels. Taking materials while components exist asks first. The server
// decides; the window only sends the choice. Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   the component taken (item message 123)   ItemCliSendSalvageChoice
//   the named rows of the chance             CharCliNamedRowGetValue
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: -> u32[6] {target item, component 1-3 (0 absent), salvaged item, tool}.
void InvSalvageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One choice of the list; create parameter: its item (by value, 0 none).
void InvSalvageOptionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The chance in percent of keeping a component, by the tool's kind and the character.
int32_t InvSalvageChance(uint32_t tool);

constexpr uint32_t INV_SALVAGE_OPTION_MATERIALS = 3;
constexpr uint32_t INV_SALVAGE_TOOL_NO_MATERIALS = 6;  // a tool kind that keeps only components

enum : uint32_t {
    INV_SALVAGE_CHILD_CONFIRM = 0,
    INV_SALVAGE_CHILD_CANCEL = 1,
    INV_SALVAGE_CHILD_SALVAGE = 2,
    INV_SALVAGE_CHILD_CHANCE = 3,
    INV_SALVAGE_CHILD_PROMPT = 4,
    INV_SALVAGE_CHILD_LIST = 5,
    INV_SALVAGE_CHILD_PICTURE = 6,
};
enum : uint32_t {
    INV_SALVAGE_OPTION_MSG_DESELECT = 85,
    INV_SALVAGE_OPTION_MSG_SELECT = 86,
    INV_SALVAGE_OPTION_MSG_SET_ITEM = 88,  // p1 = item
};
constexpr uint32_t INV_SALVAGE_OPTION_NOTIFY_SELECT = 8;
