// What the placement and layout tests share: reads of where a layout pass put a frame.
#pragma once

#include <gtest/gtest.h>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"

namespace LayoutKit {

inline MathRect Outer(uint32_t id) { return IFrame::FrameFromId(id)->rect.m_outer; }

// The outer rect relative to the parent's client corner.
inline MathRect InParent(uint32_t id) {
    MathVec2 off, size;
    FrameGetPlacement(id, &off, &size, nullptr, nullptr);
    return {off.x, off.y, off.x + size.x, off.y + size.y};
}

inline void ExpectRect(const MathRect& got, const MathRect& want) {
    EXPECT_FLOAT_EQ(got.x0, want.x0);
    EXPECT_FLOAT_EQ(got.y0, want.y0);
    EXPECT_FLOAT_EQ(got.x1, want.x1);
    EXPECT_FLOAT_EQ(got.y1, want.y1);
}

}  // namespace LayoutKit
