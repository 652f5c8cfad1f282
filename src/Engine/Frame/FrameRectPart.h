// The rect part of a frame record: its rectangles in frame units and its place in the
// layout queue.
#pragma once

#include "Base/Rtl/List.h"

namespace IFrame {

// {left, bottom, right, top} in frame units, y up.
struct Rect {
    float x0, y0, x1, y1;
};

class CRect {
public:
    Rect m_position = {};
    Rect m_client = {};
    Rect m_clip = {};
    Rect m_outer = {};
    CLink m_layoutLink;  // in the layout queue
};

}  // namespace IFrame
