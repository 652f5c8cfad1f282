// The directional search's scoring and the flick detector of the left stick.

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FramePadInternal.h"

namespace {

// Compared against the query's size along the direction of travel, after the candidate's margin
// has been taken off the gap.
constexpr float GAMEPAD_OVERLAP_SLACK = 0.085f;  // of the extent: a small overlap still counts as adjacent
constexpr float FLICK_MOVING = 0.01f;
// The share of the way to the raw magnitude covered in one call is 55 times the seconds: 10 ms
// covers 55 percent, and from about 18 ms on the raw value is taken whole.
constexpr float FLICK_SMOOTHING = 55.0f;  // per second

// Shared edges count, so a rect contains itself.
bool Contains(const MathRect& outer, const MathRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

bool StrictlyInside(const MathRect& outer, const MathRect& inner) {
    return outer.x0 < inner.x0 && outer.y0 < inner.y0 && inner.x1 < outer.x1 && inner.y1 < outer.y1;
}

}  // namespace

bool IFrame::FrGamepadScore(uint32_t dir, const MathRect* query, const MathRect* cursor, const MathRect* candidate,
                            float margin, bool flicks, FrameGamepadScore* out) {
    ASSERT_TEXT(dir < FLICK_DIR_COUNT, "flickDir < FLICK_DIR_COUNT");
    const MathRect& c = *candidate;
    // Equal rects are dropped here too; a candidate that takes flicks stays in even when it
    // encloses the query.
    if (Contains(c, *query) && !flicks) return false;
    // From the edge of a query that surrounds the candidate the gap would be negative in each
    // direction, so the cursor's rect is the start instead.
    const MathRect& r = StrictlyInside(*query, c) ? *cursor : *query;
    bool horizontal = dir == FRAME_GAMEPAD_DIR_LEFT || dir == FRAME_GAMEPAD_DIR_RIGHT;
    // The span lies across the direction of travel, the extent along it.
    float spanMin = horizontal ? r.y0 : r.x0, spanMax = horizontal ? r.y1 : r.x1;
    float extent = horizontal ? r.x1 - r.x0 : r.y1 - r.y0;
    float gap = 0;
    switch (dir) {
        case FRAME_GAMEPAD_DIR_LEFT: gap = r.x0 - c.x1; break;
        case FRAME_GAMEPAD_DIR_RIGHT: gap = c.x0 - r.x1; break;
        case FRAME_GAMEPAD_DIR_UP: gap = c.y0 - r.y1; break;
        default: gap = r.y0 - c.y1; break;
    }
    gap -= margin;
    // With an extent of 100, a gap of -8 passes and counts as 0 below, while -9 is rejected.
    if (gap < 0 && -gap > GAMEPAD_OVERLAP_SLACK * extent) return false;
    gap = std::max(gap, 0.0f);
    float lo = horizontal ? c.y0 : c.x0, hi = horizontal ? c.y1 : c.x1;
    float width = spanMax - spanMin;
    // For a span of 0 to 10 and a candidate from 6 to 20 this is min(20, 4) = 4 plus the margin;
    // the next line caps it at the span's width.
    float overlap = std::min(hi - spanMin, spanMax - lo) + margin;
    overlap = std::min(overlap, width);
    // A query without width (a point cursor) overlaps nothing.
    if (!(width > 0) || !(overlap / width > 0)) return false;
    *out = {gap, overlap};
    return true;
}

bool IFrame::FrGamepadBetter(const FrameGamepadScore* score, const FrameGamepadScore* best) {
    // Ten units of overlap outweigh one of gap: {22, 40} beats {20, 10} because 22 < 20 + 3. The
    // test is strict, so on a tie the earlier candidate stays.
    return !best || score->gap < best->gap + (score->overlap - best->overlap) / 10.0f;
}

// A flick is reported when the stick comes back to rest, not when it is pushed. State 1 is at
// rest, 2 is moving below the threshold, 3 has reached it; dir is written only when the result is
// true.
bool IFrame::FrGamepadFlickDetect(FrameGamepadFlick* f, float seconds, const MathVec2* stick, uint32_t pointerFrame,
                                  float threshold, float maxSeconds, uint32_t* dir) {
    float magnitude = std::sqrt(stick->x * stick->x + stick->y * stick->y);
    f->smoothed += (magnitude - f->smoothed) * std::min(FLICK_SMOOTHING * seconds, 1.0f);
    bool moving = f->smoothed >= FLICK_MOVING, beyond = f->smoothed >= threshold;
    // Compares with the frame where the motion began, so it has to run before the anchor is
    // cleared.
    auto mark = [&] { f->changed = pointerFrame && pointerFrame != f->anchor; };
    auto record = [&] { f->direction = *stick; };
    switch (f->state) {
        case 0:
            mark();
            f->state = 1;
            return false;
        case 1:
            if (moving) {
                f->elapsed = 0;
                f->anchor = pointerFrame;
                f->state = 2;
            }
            return false;
        case 2:
            if (moving) {
                f->elapsed += seconds;
                if (beyond) {
                    f->state = 3;
                    record();
                }
                return false;
            }
            f->state = 1;
            mark();
            f->anchor = 0;
            return false;
        default: {
            if (moving) {
                f->elapsed += seconds;
                // Keeps the last raw stick position seen while beyond the threshold, so the way
                // back to the centre does not turn the flick.
                if (beyond) record();
                return false;
            }
            f->state = 1;
            mark();
            // The time runs from the start of the motion, not from the crossing of the threshold.
            if (f->elapsed > maxSeconds) return false;
            uint32_t anchor = f->anchor;
            f->anchor = 0;
            // The push carried the pointer onto another frame, so it counts as cursor motion; the
            // changed flag set above reports it instead.
            if (anchor && anchor != pointerFrame) return false;
            const MathVec2& d = f->direction;
            // Equal components count as horizontal: {0.7, -0.7} gives right, {0.3, -0.8} gives
            // down.
            if (std::fabs(d.y) <= std::fabs(d.x)) *dir = d.x >= 0 ? FRAME_GAMEPAD_DIR_RIGHT : FRAME_GAMEPAD_DIR_LEFT;
            else *dir = d.y >= 0 ? FRAME_GAMEPAD_DIR_UP : FRAME_GAMEPAD_DIR_DOWN;
            return true;
        }
    }
}
