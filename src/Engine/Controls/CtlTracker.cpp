/*
 * Turns pointer positions and elapsed time into one-time promotions of a caller's record. Begin
 * puts the record in the pressed state, Move (and Tick, for taps) returns 1 on the one call that
 * crosses a threshold, and Reset clears it. The tap thresholds are read on each call, so a change
 * also reaches trackers that are already pressed. The swipe path takes its configuration as an
 * argument instead; the stored one is only kept here for callers to fetch and pass in.
 */
#include "Engine/Controls/CtlTracker.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCoord.h"

namespace {

float s_holdTime = 0.2f;
float s_dragDistanceSq = 9.0f;  // a distance of 3
CtlSwipeUnitConfig s_swipeConfig;
bool s_swipeConfigSet;

// Frame units to swipe units for this screen; false when the screen or the configuration
// gives no usable unit (then the distances stay in frame units).
bool CtlSwipeScale(const CtlSwipeUnitConfig* config, MathVec2* scale) {
    uint32_t w = 0, h = 0, dx = 0, dy = 0;
    EventGetClientSize(&w, &h);
    EventGetDpi(&dx, &dy);
    if (!dx || !dy) return false;
    MathVec2 inches = {(float)w / (float)dx, (float)h / (float)dy};
    float span = config->largeScreenInches - config->smallScreenInches;
    // Equal sizes in a profile would divide by zero: the small screen's unit holds.
    float t = span != 0.0f ? (std::min(inches.x, inches.y) - config->smallScreenInches) / span : 0.0f;
    // A screen beyond either end keeps that end's unit. With 3 inches at 0.1 and 6 inches at 0.2,
    // a smaller side of 4.5 inches gives t = 0.5 and a unit of 0.15.
    t = std::clamp(t, 0.0f, 1.0f);
    float unit = config->smallScreenUnit + (config->largeScreenUnit - config->smallScreenUnit) * t;
    // Written as a negation so that a NaN unit is refused along with zero and negative ones.
    if (!(unit > 0.0f)) return false;
    // A point's screen fraction times the screen's size in inches, over the unit.
    MathVec2 one = {1.0f, 1.0f}, fraction;
    FrameGetScreenFraction(&fraction, &one);
    *scale = {fraction.x * inches.x / unit, fraction.y * inches.y / unit};
    return true;
}

}  // namespace

void CtlTapTrackerBegin(CtlTapTracker* tracker, uint32_t value, const MathVec2* pos) {
    *tracker = {value, pos->x, pos->y, pos->x, pos->y, 0.0f, CTL_TRACK_PRESSED};
}

uint32_t CtlTapTrackerMove(CtlTapTracker* tracker, const MathVec2* pos) {
    tracker->lastX = pos->x;
    tracker->lastY = pos->y;
    if (tracker->state != CTL_TRACK_PRESSED) return 0;
    float dx = pos->x - tracker->startX, dy = pos->y - tracker->startY;
    // Squares are compared, which saves the root: at the initial 9, a move of (2, 2) gives 8 and
    // stays a tap, while (3, 0) gives 9 and promotes.
    if (dx * dx + dy * dy < s_dragDistanceSq) return 0;
    tracker->state = CTL_TRACK_PROMOTED;
    return 1;
}

uint32_t CtlTapTrackerTick(CtlTapTracker* tracker, float seconds) {
    tracker->elapsed += seconds;
    if (tracker->state != CTL_TRACK_PRESSED || tracker->elapsed < s_holdTime) return 0;
    tracker->state = CTL_TRACK_PROMOTED;
    return 1;
}

void CtlTapTrackerReset(CtlTapTracker* tracker) { *tracker = {}; }

void CtlSwipeTrackerBegin(CtlSwipeTracker* tracker, const MathVec2* pos) {
    *tracker = {CTL_TRACK_PRESSED, pos->x, pos->y, pos->x, pos->y, 0.0f, 0.0f, 0.0f, 0.0f};
}

uint32_t CtlSwipeTrackerMove(CtlSwipeTracker* tracker, const CtlSwipeUnitConfig* config, const MathVec2* pos) {
    // Taken before lastX and lastY are overwritten and before the state test, so a promoted
    // tracker goes on reporting movement.
    tracker->deltaX = pos->x - tracker->lastX;
    tracker->deltaY = pos->y - tracker->lastY;
    tracker->lastX = pos->x;
    tracker->lastY = pos->y;
    if (tracker->state != CTL_TRACK_PRESSED) return 0;
    MathVec2 d = {pos->x - tracker->startX, pos->y - tracker->startY};
    MathVec2 scale = {1.0f, 1.0f};
    if (!config->valid || !CtlSwipeScale(config, &scale)) scale = {1.0f, 1.0f};
    d = {d.x * scale.x, d.y * scale.y};
    tracker->unitDeltaX = tracker->deltaX * scale.x;
    tracker->unitDeltaY = tracker->deltaY * scale.y;
    if (config->threshold * config->threshold > d.x * d.x + d.y * d.y) return 0;
    tracker->state = CTL_TRACK_PROMOTED;
    return 1;
}

void CtlSwipeTrackerReset(CtlSwipeTracker* tracker) { *tracker = {}; }

void CtlSetTapThresholds(float holdTime, float dragDistance) {
    ASSERT(holdTime >= 0.0f);
    ASSERT(dragDistance >= 0.0f);
    s_holdTime = holdTime;
    s_dragDistanceSq = dragDistance * dragDistance;
}

void CtlSetSwipeUnitConfig(const CtlSwipeUnitConfig* config) {
    s_swipeConfig = *config;
    s_swipeConfigSet = true;
}

const CtlSwipeUnitConfig* CtlGetSwipeUnitConfig() { return &s_swipeConfig; }
bool CtlIsSwipeUnitConfigSet() { return s_swipeConfigSet; }
