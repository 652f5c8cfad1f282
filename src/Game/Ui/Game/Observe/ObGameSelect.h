// The observer's selection window (floating dialog "ObserveSelect"): the running matches of
// the observe table in the game list, refreshed every 15 seconds while the window is open,
// the Observe button, and automatic observing, which picks a match each time its 15-second
// countdown runs out. Observe asks the server only for a match the current table holds, and
// stays disabled from the request until the answer (MISSION_NOTIFY_OBSERVE_DONE).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window (a game controller).
void ObGameSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Its child 5: the automatic-observing check button and, while it is on, the countdown text.
// Control message 85 restarts the countdown; it notifies 7 when the countdown reaches 0.
void ObAutoCountdownProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    OB_SELECT_CHILD_HEADING = 0,
    OB_SELECT_CHILD_LIST = 1,
    OB_SELECT_CHILD_EMPTY = 2,
    OB_SELECT_CHILD_CLOSE = 3,
    OB_SELECT_CHILD_OBSERVE = 4,
    OB_SELECT_CHILD_AUTO = 5,
};
constexpr uint32_t OB_AUTO_CHILD_CHECK = 0, OB_AUTO_CHILD_TEXT = 1;
constexpr uint32_t OB_AUTO_MSG_RESTART = 85;
constexpr uint32_t OB_AUTO_NOTIFY_EXPIRED = 7;
// Flag preference: automatic observing is on (kept across sessions).
constexpr uint32_t OB_PREF_FLAG_AUTO = 26;
