// The clock sweep: a radial sweep over a rectangle that shows how much of a span of seconds
// has passed (the skill images' recharge). This is its least body until the clock control is
// built: it keeps the times and answers when the span is over; its model draws nothing.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HGrModel);  // access key 'grmd'
struct GmClock;

// A clock of `total` seconds, none of them passed yet. GmClockDestroy frees it.
GmClock* GmClockCreate(float total);
void GmClockDestroy(GmClock* clock);
// Stores the rectangle {left, top, right, bottom} and returns a new model of the sweep for it
// (the caller closes it); null while the clock has no geometry of its own.
HGrModel GmClockSetRect(GmClock* clock, const float rect[4]);
// Restarts the sweep at `elapsed` of `total` seconds; elapsed above total is a programming
// error ("elapsedSeconds <= seconds").
void GmClockSet(GmClock* clock, float elapsed, float total);
// Moves the sweep on by `seconds`; false once the whole span has passed.
bool GmClockAdvance(GmClock* clock, float seconds);
// The seconds passed and the span (for the controls that show them and the tests).
float GmClockGetElapsed(const GmClock* clock);
float GmClockGetTotal(const GmClock* clock);
