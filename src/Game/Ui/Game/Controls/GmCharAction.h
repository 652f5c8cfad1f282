// The character action button: a button standing for one character (in the friends and
// social windows) whose press opens a popup of up to six actions about that character; the
// player picks one by clicking it, or by pressing, dragging onto it and releasing, and the
// button tells its parent the action chosen. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t GM_CHAR_ACTIONS = 6;
constexpr uint32_t GM_CHAR_ACTION_NAME_CHARS = 20;
// The create parameter (copied): the actions offered, bit n for action n (0..5), and the name.
struct GmCharActionParam {
    uint32_t actionMask;
    char16_t name[GM_CHAR_ACTION_NAME_CHARS];
};

void GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One action of the popup (its child code is the action).
void GmCharActionItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Chooses an action as the popup would: notified when the mask offers it.
constexpr uint32_t GM_CHAR_ACTION_MSG_CHOOSE = 85;     // p1 the action
constexpr uint32_t GM_CHAR_ACTION_NOTIFY_CHOSEN = 10;  // p1 the action
// The button's popup (child 0), a frame list of items.
constexpr uint32_t GM_CHAR_ACTION_CHILD_POPUP = 0;
constexpr uint32_t GM_CHAR_ACTION_ITEM_MSG_HIGHLIGHT = 85;  // p1 on
