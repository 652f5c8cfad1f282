// "DnStat", the 16 x 16 connection and download indicator of the pre-game screen and the
// game view: an icon of the latest ping's quality, a download icon shown while content
// downloads and three seconds after the amount last changed, and a tip with the figures.
// The first indicator that sees the download layer active begins the download tracker; an
// indicator that hides its download icon, or the switch turned off, ends it. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// FrameCreate (parent, 0, child code, DnStatProc, null, "DnStat").
void DnStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The process-wide switch (on at start). Turning it off while an indicator tracks ends the
// tracker once; turned on again, tracking starts anew when the download layer is active.
void DnStatSetEnabled(bool enabled);

// The ping levels: the icon's image, or none.
enum : uint32_t { DNSTAT_PING_GOOD = 0, DNSTAT_PING_FAIR = 1, DNSTAT_PING_POOR = 2, DNSTAT_PING_NONE = 3 };
// Seconds the download icon stays after the byte count last changed.
constexpr float DNSTAT_HOLD_SECONDS = 3.0f;

// The level of a latest and average ping (milliseconds).
uint32_t DnStatPingLevel(uint32_t latest, uint32_t average);
// The coded text of an amount downloaded: kilobytes below 1000 of them, else megabytes with
// one decimal (scratch).
const char16_t* DnStatFormatBytes(uint32_t bytes);
