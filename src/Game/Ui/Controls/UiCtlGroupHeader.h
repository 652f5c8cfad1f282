// The group heading: an expand check button and a clickable name; clicking either opens or
// closes the group, and the owner hears of it. A game controller (UiCtl) created with its
// coded name as the create parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    UI_CTL_GROUP_HEADER_MSG_GET_OPEN = 85,  // p2 -> uint32_t (required)
    UI_CTL_GROUP_HEADER_MSG_GET_NAME = 86,  // p2 -> Array<char16_t>: the decoded name (required)
    UI_CTL_GROUP_HEADER_MSG_SET_OPEN = 87,  // p1 open or not
    UI_CTL_GROUP_HEADER_MSG_SET_NAME = 88,  // p1 -> coded name (required)
};
constexpr uint32_t UI_CTL_GROUP_HEADER_NOTIFY_OPEN = 7;      // p1 1 opened, 0 closed
constexpr uint32_t UI_CTL_GROUP_HEADER_NOTIFY_RESOLVED = 8;  // the name's text resolved
constexpr uint32_t UI_CTL_GROUP_HEADER_CHILD_CHECK = 0, UI_CTL_GROUP_HEADER_CHILD_NAME = 1;
constexpr uint32_t UI_CTL_GROUP_HEADER_STYLE_FIXED = 0x1000;    // no check button, the name disabled
constexpr uint32_t UI_CTL_GROUP_HEADER_STYLE_NO_MOUSE = 0x2000;  // the name takes no mouse input
