// The hard-mode group of the formation panel: the normal and hard mode buttons with a caption
// naming the party's mode. A compact group (style 0x1000, the mobile HUD's) has bigger buttons,
// no caption and no tooltips. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtModeGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A mode button; the create parameter points at its mode (1 hard, 0 normal).
void PtModeButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PT_MODE_GROUP_HARD = 0,     // the hard mode button
    PT_MODE_GROUP_NORMAL = 1,   // the normal mode button
    PT_MODE_GROUP_CAPTION = 2,  // not in a compact group
};
constexpr uint32_t PT_MODE_GROUP_MSG_REFRESH = 85;
constexpr uint32_t PT_MODE_GROUP_STYLE_COMPACT = 0x1000;
constexpr uint32_t PT_MODE_HARD = 1, PT_MODE_NORMAL = 0;
