// The character action button: a small button standing for one player, which offers the
// actions of its mask and tells its parent the one chosen. Until its menu is built this is
// its least body: it keeps its record and answers a chosen action (GM_CHAR_ACTION_MSG_CHOOSE)
// as the menu will, with notify GM_CHAR_ACTION_NOTIFY_CHOSEN; a click opens nothing yet.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t GM_CHAR_ACTION_NAME_CHARS = 20;
// The create parameter (copied): the actions offered, bit n for action n (0..5), and the name.
struct GmCharActionParam {
    uint32_t actionMask;
    char16_t name[GM_CHAR_ACTION_NAME_CHARS];
};

void GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_CHAR_ACTION_MSG_CHOOSE = 85;     // p1 the action: notified when the mask offers it
constexpr uint32_t GM_CHAR_ACTION_NOTIFY_CHOSEN = 10;  // p1 the action
