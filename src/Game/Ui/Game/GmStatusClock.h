// The status clock of the HUD (the game view's child 16, "StClock"): the time once a second,
// the client's or the server's, in the user's clock format, or nothing, as value preference
// 39 says. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The frame class (no create parameter). Child 0 is the time's static text.
void GmStatusClockProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_STATUS_CLOCK_PREF_MODE = 39;  // value preference: 0 off, 1 client, 2 server
constexpr uint32_t GM_STATUS_CLOCK_MODE_CLIENT = 1, GM_STATUS_CLOCK_MODE_SERVER = 2;
constexpr uint32_t GM_STATUS_CLOCK_TIMER = 0;

// The clock's shown state for a mode: whether it shows, the time and the clock flags
// (ConstTimeFormatClock's: the locale's format, CONST_TIME_CLOCK_UTC for the server time).
struct GmStatusClockShown {
    bool shown;
    uint64_t time;
    uint32_t flags;
};
GmStatusClockShown GmStatusClockGetShown(uint32_t mode, uint32_t localeFlags, uint64_t clientTime, uint64_t serverTime);
