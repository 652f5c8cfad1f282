// The height page of character creation ("BodyScale", shown on the body page): a vertical
// slider for the character's height that stands beside the creation figure and follows the
// figure's span on the screen, with a marker strip and a caption; the slider's thumb is a
// textured bar whose texture sways gently. Created with the creation context as its creation
// parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrBodyScaleProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    CR_BODY_SCALE_CHILD_LABEL = 0,
    CR_BODY_SCALE_CHILD_SLIDER = 1,
    CR_BODY_SCALE_CHILD_MARKER = 2,
};

// The page's message carrying the slider's new thumb model (p2 = a handle of its own).
constexpr uint32_t CR_BODY_SCALE_MSG_THUMB = 86;

// Whether a projected span (low, high) in -1..1 places the slider.
bool CrBodyScaleSpanValid(float low, float high);
// Whether a new span moves a slider placed for `lastHigh` (a change of more than a tenth, or
// a slider faded below 0.2).
bool CrBodyScaleSpanMoves(float high, float lastHigh, bool dim);
