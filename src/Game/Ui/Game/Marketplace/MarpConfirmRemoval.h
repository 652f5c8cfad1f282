// The question that asks the player to confirm an operation on an item, for one of ten
// reasons, naming the item. A window that acts on items creates it as its own child with a
// MarpConfirmRemovalParams and hears the answer as a notification carrying the item id.
// Whether an item needs the question is MarpConfirmRemovalNeeded's to say; it says no, so no
// window opens the dialog yet. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t MARKETPLACE_CONFIRM_REMOVAL_REASONS = 10;

// The creation parameter. A zero item id or a reason of MARKETPLACE_CONFIRM_REMOVAL_REASONS
// or more is fatal; reason 1 has no question and no opener passes it.
struct MarpConfirmRemovalParams {
    uint32_t itemId;
    uint32_t nameItemId;  // the item whose name the question shows; 0: itemId's
    uint32_t reason;
};

void MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether an operation on an item asks first.
bool MarpConfirmRemovalNeeded(uint32_t itemId, uint32_t reason);

enum : uint32_t {
    MARP_CONFIRM_CHILD_CONFIRM = 0,
    MARP_CONFIRM_CHILD_CANCEL = 1,
    MARP_CONFIRM_CHILD_QUESTION = 2,
};
// To the opener, p1 the item id.
constexpr uint32_t MARP_CONFIRM_NOTIFY_CONFIRMED = 7, MARP_CONFIRM_NOTIFY_CANCELLED = 8;
// The opener's messages: what it stored with the dialog, and the item. Reading a context
// never stored is fatal.
enum : uint32_t {
    MARP_CONFIRM_MSG_GET_ITEM = 85,        // -, uint32_t*
    MARP_CONFIRM_MSG_GET_AGENT = 86,       // -, uint32_t*
    MARP_CONFIRM_MSG_GET_SLOT = 87,        // -, uint32_t[2]
    MARP_CONFIRM_MSG_SET_AGENT = 88,       // agent id, -
    MARP_CONFIRM_MSG_SET_SLOT = 89,        // const uint32_t[2], -
};
// The question of a reason (0 for reason 1, which has none).
uint32_t MarpConfirmRemovalText(uint32_t reason);
