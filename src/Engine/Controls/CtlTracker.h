// Gesture trackers for the scrolling controls and the game view: a tap tracker tells a tap
// from a hold or a drag, a swipe tracker tells a swipe from a touch that stays put. The
// records belong to the caller (usually inside a controller object); the thresholds are
// process-wide, set once at the interface's start from the input profile and read after.
// Positions are in the caller's frame units. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

enum : uint32_t {
    CTL_TRACK_IDLE = 0,
    CTL_TRACK_PRESSED = 1,   // a tap tracker pressed, a swipe tracker touching
    CTL_TRACK_PROMOTED = 2,  // a hold or drag; a swipe
    CTL_TRACK_STATES
};

struct CtlTapTracker {
    uint32_t value;  // the caller's tag
    float startX, startY;
    float lastX, lastY;
    float elapsed;  // seconds since the press
    uint32_t state;
};

struct CtlSwipeTracker {
    uint32_t state;
    float startX, startY;
    float lastX, lastY;
    float deltaX, deltaY;          // the raw movement of the last update
    float unitDeltaX, unitDeltaY;  // the same in swipe units (raw without a valid configuration)
};

// How far a swipe must go, in units that follow the screen's physical size: the unit runs
// from smallScreenUnit to largeScreenUnit as the screen's smaller side runs from
// smallScreenInches to largeScreenInches. Without valid the distances stay in frame units.
struct CtlSwipeUnitConfig {
    float threshold;
    float smallScreenInches;
    float smallScreenUnit;
    float largeScreenInches;
    float largeScreenUnit;
    uint32_t valid;
};

// --- Tap tracker -----------------------------------------------------------------------------
// Begin presses; Move and Tick return 1 when they promote a pressed tracker (a move of at
// least the drag distance from the start, or the hold time since the press), else 0. A
// promoted tracker never promotes again until it is begun anew; Reset makes it idle.

void CtlTapTrackerBegin(CtlTapTracker* tracker, uint32_t value, const MathVec2* pos);
uint32_t CtlTapTrackerMove(CtlTapTracker* tracker, const MathVec2* pos);
uint32_t CtlTapTrackerTick(CtlTapTracker* tracker, float seconds);
void CtlTapTrackerReset(CtlTapTracker* tracker);

// --- Swipe tracker ---------------------------------------------------------------------------
// Move records the raw movement in every state and returns 1 when it promotes a touching
// tracker: the distance from the start reached config's threshold. With no configuration
// (threshold 0) any move of a touching tracker promotes it.

void CtlSwipeTrackerBegin(CtlSwipeTracker* tracker, const MathVec2* pos);
uint32_t CtlSwipeTrackerMove(CtlSwipeTracker* tracker, const CtlSwipeUnitConfig* config, const MathVec2* pos);
void CtlSwipeTrackerReset(CtlSwipeTracker* tracker);

// --- Process-wide thresholds -------------------------------------------------------------------

// holdTime in seconds (0.2 until set), dragDistance in frame units (3 until set); both must
// not be negative ("holdTime >= 0.0f", "dragDistance >= 0.0f").
void CtlSetTapThresholds(float holdTime, float dragDistance);
// The configuration the swipe trackers of the views use; all zero until stored.
void CtlSetSwipeUnitConfig(const CtlSwipeUnitConfig* config);
const CtlSwipeUnitConfig* CtlGetSwipeUnitConfig();
bool CtlIsSwipeUnitConfigSet();
