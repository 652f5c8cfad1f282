// The geometry part of a frame record: where the frame was asked to be, the rects the last
// layout pass gave it, and its place in the layout queue.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameRect.h"

namespace IFrame {

class CRect {
public:
    CLink m_queueLink;  // in the layout queue while the frame waits for a pass
    FramePosition m_position = {FRAME_ANCHOR_FORM, 0.0f, 0.0f, 0.0f, 0.0f};
    MathRect m_client = {0.0f, 0.0f, 0.0f, 0.0f};
    MathRect m_clip = {0.0f, 0.0f, 0.0f, 0.0f};
    MathRect m_outer = {0.0f, 0.0f, 0.0f, 0.0f};
    int16_t m_maxSize[2] = {0, 0};      // 0: no limit
    int16_t m_defaultSize[2] = {0, 0};  // 0: not set
    // Added to every child's position (scrolling). Wider than the sizes beside it: no file
    // holds it, and a page scrolled past 32767 units must not wrap to the other side.
    int32_t m_childOffset[2] = {0, 0};
    uint32_t m_layoutPass = 0;    // the layout pass that last took the frame
    uint32_t m_layoutVisits = 0;  // how often that pass took it
};

}  // namespace IFrame
