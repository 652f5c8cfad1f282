// The map window: the map of the instance the player is in, around the player, with the
// player's arrow, markers, the party's flags and, for observers, every agent. One frame
// procedure serves the floating map (the game view's floating dialog) and the world map's
// inset (frame style GM_MAP_WINDOW_INSET). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t GM_MAP_WINDOW_INSET = 0x1000;    // frame style of the inset form
constexpr uint32_t GM_MAP_WINDOW_MSG_ANCHOR = 85;   // p1 {x, y}: where the inset's wedge points
constexpr uint32_t GM_MAP_WINDOW_MSG_GET_ARROW = 86;  // p2 -> MathVec2: the player's arrow in world units
constexpr uint32_t GM_MAP_WINDOW_NOTIFY_CLICK = 7;  // to the parent, p1 the world point {x, y}
constexpr uint32_t GM_MAP_KEY_ZOOM_IN = 313;
constexpr uint32_t GM_MAP_KEY_ZOOM_OUT = 314;

void GmMapWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
