// The clock sweep: the geometry of a recharge sweep, a translucent dark sector over the part of
// a rectangle that stands for the time still to run, swept clockwise from twelve o'clock as the
// time passes. The skill images lay one over each icon. All clocks share one colour material,
// made by the first and closed by the last. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"

HANDLE_TYPE(HGrModel);  // access key 'grmd'
struct GmClock;

// A clock of `total` seconds, none of them passed yet, over an empty rectangle.
// GmClockDestroy frees it; destroying more clocks than were made is fatal ("s_count").
GmClock* GmClockCreate(float total);
void GmClockDestroy(GmClock* clock);
// Stores the rectangle {left, bottom, right, top} (y grows upwards; right >= left and
// top >= bottom, else fatal "MathRectIsValid(rect)"), rebuilds the sweep and returns a new
// model of it on render layer 6 with the identity world transform. The caller closes it.
HGrModel GmClockSetRect(GmClock* clock, const float rect[4]);
// Restarts the sweep at `elapsed` of `total` seconds; elapsed above total is a programming
// error ("elapsedSeconds <= seconds").
void GmClockSet(GmClock* clock, float elapsed, float total);
// Moves the sweep on by `seconds` (clamped at the total); false once the whole span passed.
// A finished sweep keeps its last geometry: the caller stops drawing it.
bool GmClockAdvance(GmClock* clock, float seconds);
// The seconds passed and the span (for the controls that show them and the tests).
float GmClockGetElapsed(const GmClock* clock);
float GmClockGetTotal(const GmClock* clock);
// The (x, y) of the sweep's last built triangles, three points each (what the geometry holds).
void GmClockGetPoints(const GmClock* clock, Array<MathVec2>* out);

constexpr uint32_t GM_CLOCK_FVF = 0x109;  // position, colour, one texture coordinate pair
constexpr uint32_t GM_CLOCK_COLOR = 0xA0000000;
constexpr uint32_t GM_CLOCK_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t GM_CLOCK_LAYER = 6;
