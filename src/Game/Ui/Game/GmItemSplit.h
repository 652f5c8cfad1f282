// The split dialogs: how many items of a stack to move, and how much gold. Each is a child of
// the asking window with its prompt and OK text; OK notifies the parent with the amount and
// closes the dialog. The stack dialog closes itself when its item leaves the inventory.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Form "GmItemSplit"; create parameter GmItemSplitParams (a stack of at least 2).
void GmItemSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Form "GmGoldSplit"; create parameter GmGoldSplitParams. Its gold edit tracks the deposit
// maximum with style 0x1000, the withdrawal maximum with 0x2000, else the carried gold.
void GmGoldSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmItemSplitParams {
    uint32_t itemId;
    const char16_t* okText;      // coded
    const char16_t* promptText;  // coded
};
struct GmGoldSplitParams {
    const char16_t* promptText;  // coded
    const char16_t* okText;      // coded
};

// p1 of the stack dialog's OK notification.
struct GmItemSplitResult {
    uint32_t itemId;
    uint32_t count;
};

// The stack dialog's caller words: the target the caller wants back.
struct GmItemSplitTarget {
    uintptr_t a, b;
};

enum : uint32_t {
    GM_ITEM_SPLIT_MSG_GET_TARGET = 85,  // p2 -> GmItemSplitTarget
    GM_ITEM_SPLIT_MSG_SET_TARGET = 86,  // p1, p2: the two words
};
constexpr uint32_t GM_ITEM_SPLIT_NOTIFY_OK = 7;  // stack: p1 -> GmItemSplitResult; gold: p1 = amount

enum : uint32_t {
    GM_ITEM_SPLIT_CHILD_PROMPT = 0,
    GM_ITEM_SPLIT_CHILD_EDIT = 1,
    GM_ITEM_SPLIT_CHILD_SPINNER = 2,
    GM_ITEM_SPLIT_CHILD_OK = 3,
    GM_ITEM_SPLIT_CHILD_MAX = 4,
    GM_ITEM_SPLIT_CHILD_CANCEL = 5,
};
enum : uint32_t {
    GM_GOLD_SPLIT_CHILD_PROMPT = 0,
    GM_GOLD_SPLIT_CHILD_EDIT = 1,
    GM_GOLD_SPLIT_CHILD_MAX = 2,
    GM_GOLD_SPLIT_CHILD_OK = 3,
    GM_GOLD_SPLIT_CHILD_CANCEL = 4,
};

// The stack dialog's count parse: base 10 only ("010" is 10), digits until the first other
// character, nothing is 0; past 32 bits it stays above every maximum.
uint64_t GmItemSplitParseCount(const char16_t* text);
