// The inventory's side windows, floating dialogs of the game view: the aggregate bags (the
// carried bags 0-3 in one list, "InvAggregate"), the auxiliary window (the items waiting in bag
// slot 6, "InvAuxiliary") and the upgrade window (confirm or decline an upgrade the server
// reports, "InvUpgrade"). None of them moves an item itself; each follows the item client.
// Interactive thread only.
//
// The clients name some of what the windows use otherwise; the pairs:
//   accept the waiting items                    ItemCliAcceptAll
//   decline the upgrade (item message 129)      ItemCliSendRequest81
//   confirm the upgrade (item message 130)      ItemCliSendRequest82
//   a carried bag's presence                    ItemCliInventoryGetBagItemId
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void InvAggregateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void InvAuxiliaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Create parameter: -> u32[4] {item A, unused, item B, item C}.
void InvUpgradeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t INV_AGGREGATE_PREF_COMBINED = 87;  // flag preference: one continuous grid
constexpr uint32_t INV_AGGREGATE_CHILD_VIEW = 0;
constexpr uint32_t INV_AUX_BAG = 6;
constexpr uint32_t INV_AUX_CHILD_ACCEPT = 0;  // the slots are position + 1

enum : uint32_t {
    INV_UPGRADE_CHILD_DECLINE = 0,
    INV_UPGRADE_CHILD_CONFIRM = 1,
    INV_UPGRADE_CHILD_TEXT = 2,
    INV_UPGRADE_CHILD_DESCRIPTION = 3,
    INV_UPGRADE_CHILD_IMAGE = 4,
    INV_UPGRADE_CHILD_NAME = 5,
};
