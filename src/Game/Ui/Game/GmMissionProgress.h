// The mission progress display of the HUD (the game view's child 90): one bar per progress
// meter the mission client holds, with its label and tooltip. Meters fade in when added and
// out when removed; a wide slot stacks horizontal bars with labels, a tall one sets vertical
// bars side by side, both from the corner nearest the screen's edge. Only reads the mission
// client. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmMissionProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The mission client's notes (p1 points to the meter's index).
constexpr uint32_t GM_MISSION_PROGRESS_UI_ADDED = 0x100000AE;
constexpr uint32_t GM_MISSION_PROGRESS_UI_REMOVED = 0x100000AF;
constexpr uint32_t GM_MISSION_PROGRESS_UI_CHANGED = 0x100000B0;

constexpr uint32_t MISSION_PROGRESS_ORIENTATIONS = 2;  // 0 horizontal, 1 vertical
constexpr uint32_t GM_MISSION_PROGRESS_MSG_ORIENT = 85;  // p1 = orientation
// The items are the display's children by meter index; an item's children:
constexpr uint32_t GM_MISSION_PROGRESS_CHILD_BAR = 0, GM_MISSION_PROGRESS_CHILD_LABEL = 1;
// The bar's child: the game's colour bar, over a range of GM_MISSION_PROGRESS_RANGE.
constexpr uint32_t GM_MISSION_PROGRESS_CHILD_CONTROL = 0;
constexpr uint32_t GM_MISSION_PROGRESS_RANGE = 2048;
// The mission whose bars glide to each new value instead of jumping.
constexpr uint32_t GM_MISSION_PROGRESS_SMOOTH_MISSION = 467;

// The value a fraction shows on the bar (a negative fraction shows an empty bar).
uint32_t GmMissionProgressValue(float fraction);
