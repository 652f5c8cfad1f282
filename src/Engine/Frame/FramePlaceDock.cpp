// Margin docking: windows lay out children by hand, each taking a strip of what is left of
// a margins rect.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"

using namespace IFrame;

namespace {

// One axis of the size choice.
float ChooseSize(bool fill, float marginsSize, uint32_t mask, uint32_t exact, uint32_t atMost, uint32_t atLeast,
                 float given, float desired) {
    // Filling overrides the input bits, and after it exact beats at most, which beats at least.
    // With given 50 and desired 80, at most yields 50 and at least yields 80.
    if (fill) return marginsSize;
    if (mask & exact) return given;
    if (mask & atMost) return std::min(given, desired);
    if (mask & atLeast) return std::max(given, desired);
    return desired;
}

// The rect a frame takes inside margins, then what it consumes of them.
void PlaceCore(uint32_t frameId, uint32_t flags, MathRect* margins, FrameMarginsParams* params, bool place,
               MathVec2* chosenSize) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(margins, "margins");
    ASSERT_TEXT(MathRectIsValid(margins), "MathRectIsValid(*margins)");
    // Without params the mask is zero, so an axis that does not fill takes the frame's desired
    // size.
    FrameMarginsParams none = {};
    const FrameMarginsParams& in = params ? *params : none;
    ASSERT_TEXT(in.inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST,
                "params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST");
    Frame* frame = FrameFromId(frameId);
    uint32_t mask = in.inputMask;
    float marginsW = margins->x1 - margins->x0, marginsH = margins->y1 - margins->y0;
    bool fillW = (flags & FRAME_PLACE_FILL_WIDTH) != 0, fillH = (flags & FRAME_PLACE_FILL_HEIGHT) != 0;
    bool fixedW = fillW || (mask & FrameMarginsParams::INPUT_WIDTH);
    bool fixedH = fillH || (mask & FrameMarginsParams::INPUT_HEIGHT);
    MathVec2 desired = {0.0f, 0.0f};
    // Measuring sends messages to the frame, so it is skipped when both axes are already settled.
    if (!(fixedW && fixedH)) {
        // An exact size on one axis bounds the measurement of the other. At-most and at-least
        // values do not; they apply afterwards in ChooseSize. A margin already used up passes 0,
        // which FrameDesiredSize treats as unbounded.
        MathVec2 maxDims = {(mask & FrameMarginsParams::INPUT_WIDTH) ? in.width : marginsW,
                            (mask & FrameMarginsParams::INPUT_HEIGHT) ? in.height : marginsH};
        desired = FrameDesiredSize(frame, maxDims);
    }
    float w = ChooseSize(fillW, marginsW, mask, FrameMarginsParams::INPUT_WIDTH, FrameMarginsParams::INPUT_MAX_WIDTH,
                         FrameMarginsParams::INPUT_MIN_WIDTH, in.width, desired.x);
    float h = ChooseSize(fillH, marginsH, mask, FrameMarginsParams::INPUT_HEIGHT, FrameMarginsParams::INPUT_MAX_HEIGHT,
                         FrameMarginsParams::INPUT_MIN_HEIGHT, in.height, desired.y);
    float x = 0.0f, y = 0.0f;
    // Left or fill wins over right, and right over centre. In margins 0 to 100 a centred width of
    // 40 starts at 30, and one of 120 starts at -10, since nothing clamps it.
    if (flags & (FRAME_PLACE_LEFT | FRAME_PLACE_FILL_WIDTH)) x = margins->x0;
    else if (flags & FRAME_PLACE_RIGHT) x = margins->x1 - w;
    else if (flags & FRAME_PLACE_CENTER) x = margins->x0 + (marginsW - w) / 2.0f;
    else ASSERT_TEXT(false, "No horizontal placement flags were specified.");
    // y grows upward: the bottom edge is y0, and a top-docked frame starts its own height below
    // y1.
    if (flags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_HEIGHT)) y = margins->y0;
    else if (flags & FRAME_PLACE_TOP) y = margins->y1 - h;
    else if (flags & FRAME_PLACE_CENTER) y = margins->y0 + (marginsH - h) / 2.0f;
    else ASSERT_TEXT(false, "No vertical placement flags were specified.");
    // A handler run by the measurement may have destroyed the frame, so the id is checked again.
    if (place && FrameIsValid(frameId)) {
        MathVec2 offset = {x, y}, size = {w, h};
        FrameSetRectAnchored(frameId, &offset, &size, FRAME_ANCHOR_LEFT_BOTTOM);
    }
    // Consuming comes after x and y are computed, because they need the margins as they were.
    if (flags & FRAME_PLACE_CONSUME_WIDTH) {
        // A filled axis leaves no strip, so both edges meet in the middle: 10 to 50 becomes 30 to
        // 30.
        if (fillW) margins->x0 = margins->x1 = (margins->x0 + margins->x1) / 2.0f;
        else FrameInsetMargins(w, flags & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT), margins);
    }
    if (flags & FRAME_PLACE_CONSUME_HEIGHT) {
        if (fillH) margins->y0 = margins->y1 = (margins->y0 + margins->y1) / 2.0f;
        else FrameInsetMargins(h, flags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP), margins);
    }
    if (params) {
        params->x = x;
        params->y = y;
        params->w = w;
        params->h = h;
    }
    *chosenSize = {w, h};
}

}  // namespace

// Margins shrink in place under the consume flags, so the order of calls decides which strip each
// frame gets. params may be null.
void FrameSetMargins(uint32_t frameId, uint32_t placementFlags, MathRect* margins, FrameMarginsParams* params) {
    MathVec2 size;
    PlaceCore(frameId, placementFlags, margins, params, true, &size);
}

// Moves no frame but still consumes margins. The caller initialises occupied: a consumed axis adds
// up, the other keeps the largest. From zero, children of 80 by 20 and 60 by 30 consuming height
// give 80 by 50.
void FrameMeasureMargins(uint32_t frameId, uint32_t placementFlags, MathRect* margins, MathVec2* occupied,
                         FrameMarginsParams* params) {
    MathVec2 size;
    PlaceCore(frameId, placementFlags, margins, params, false, &size);
    occupied->x = (placementFlags & FRAME_PLACE_CONSUME_WIDTH) ? occupied->x + size.x : std::max(size.x, occupied->x);
    occupied->y = (placementFlags & FRAME_PLACE_CONSUME_HEIGHT) ? occupied->y + size.y : std::max(size.y, occupied->y);
}

void FrameInsetMargins(float inset, uint32_t edgeFlags, MathRect* margins) {
    ASSERT_TEXT(margins, "margins");
    ASSERT_TEXT(edgeFlags & FRAME_PLACE_EDGE_FLAGS, "marginsFlags & EDGE_FLAGS");
    // Each edge stops at the opposite one, so valid margins never invert. Insetting 0 to 50 by 30
    // from both left and right gives 30 to 30.
    if (edgeFlags & FRAME_PLACE_BOTTOM) margins->y0 = std::min(margins->y0 + inset, margins->y1);
    if (edgeFlags & FRAME_PLACE_LEFT) margins->x0 = std::min(margins->x0 + inset, margins->x1);
    if (edgeFlags & FRAME_PLACE_RIGHT) margins->x1 = std::max(margins->x1 - inset, margins->x0);
    if (edgeFlags & FRAME_PLACE_TOP) margins->y1 = std::max(margins->y1 - inset, margins->y0);
}

void FrameInsetMarginsMeasure(float inset, uint32_t edgeFlags, MathRect* margins, MathVec2* occupied) {
    ASSERT_TEXT(margins, "margins");
    ASSERT_TEXT(occupied, "occupiedDims");
    // The copy lets the actual shrinkage be counted after clamping: an inset of 15 on a width of
    // 10 adds only 10.
    MathRect before = *margins;
    FrameInsetMargins(inset, edgeFlags, margins);
    occupied->x += (margins->x0 - before.x0) + (before.x1 - margins->x1);
    occupied->y += (margins->y0 - before.y0) + (before.y1 - margins->y1);
}
