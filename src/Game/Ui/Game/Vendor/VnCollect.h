// The collector's page of the vendor frame (service kind 2): a collector NPC gives one of its
// rewards for a number of its trophy items (or for nothing, when it names no trophy). The page
// follows the player's trophy stacks as they come, go and grow, says how many are still
// missing, and sends the exchange as one transaction that hands over the smallest stacks
// first. Nothing shows as exchanged before the server's answer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 2: words[1]
// the number of rewards, list their item ids, text the description, last the trophy item id,
// 0 for none).
void VnCollectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_COLLECT_CHILD_NEEDED = 0,
    VN_COLLECT_CHILD_MISSING = 1,
    VN_COLLECT_CHILD_DESC = 2,
    VN_COLLECT_CHILD_TROPHY = 3,
    VN_COLLECT_CHILD_LIST = 4,
    VN_COLLECT_CHILD_DETAIL = 5,
    VN_COLLECT_CHILD_EXCHANGE = 6,
    VN_COLLECT_CHILD_EXIT = 7,
    VN_COLLECT_CHILD_ERROR = 8,
};
