// The crafter's page of the vendor frame (service kind 3): a crafter NPC makes its offered items
// from crafting materials, gold and sometimes skill points. The page lists each item with what a
// craft costs and how much of each material the player carries, and sends a craft as one
// transaction handing over whole material stacks, smallest first. It keeps the element cache
// while it is open. Nothing shows as crafted before the server's answer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 3: words[1]
// the number of offered items, list their item ids).
void VnCraftProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_CRAFT_CHILD_CRAFT = 0,
    VN_CRAFT_CHILD_EXIT = 1,
    VN_CRAFT_CHILD_LIST = 2,
    VN_CRAFT_CHILD_GOLD = 3,
    VN_CRAFT_CHILD_DETAIL = 4,
    VN_CRAFT_CHILD_HELP = 5,
    VN_CRAFT_CHILD_GOLD_LABEL = 6,
    VN_CRAFT_CHILD_ERROR = 7,
};
