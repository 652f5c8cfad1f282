// The item solver: a frame's layout items place its children against one another in nine
// regions of its client area (rows bottom, middle, top; columns centre, left, right), or
// add up what they need when the frame is measured. One state is built per run and freed
// after it. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

struct Frame;

namespace IFrame {

constexpr uint32_t FRAME_LAYOUT_REGIONS = 9;

struct FrameLayoutState {
    FrameLayoutState(float width, float height);
    float Gap();  // the line height of text style 0, asked for once per run

    float w, h;                             // the owner's client size, or the size available
    MathRect boxes[FRAME_LAYOUT_REGIONS];   // row x 3 + column, each grown from its anchor point
    Array<int32_t> codes{64};               // child codes in placing order
    Array<MathRect> rects{16};              // {x, y, x + w, y + h}, parallel to codes
    Array<uint32_t> anchorFlags{64};        // each placed item's reference flags, parallel too
    float gap = 0.0f;
    bool gapKnown = false;
};

// An entry of a frame's layout items.
class FrameLayoutItem {
public:
    virtual ~FrameLayoutItem() = default;
    // Run after every item was placed for measuring: may enlarge out.
    virtual void Measure(FrameLayoutState& state, MathVec2& out) = 0;
    // Places the item (apply: moves and sizes the child; else only adds up its space). The
    // owner may die in a child's measuring: false then, and the item is gone too.
    virtual bool Place(FrameLayoutState& state, Frame* owner, bool apply) = 0;
    virtual bool Matches(int32_t childCode) const = 0;
};

// The one kind: places the owner's child childCode. vector1 is its fixed size (none of
// MAX_SIZE, MIN_SIZE, OFFSET), else its offset (OFFSET), minimum (MIN_SIZE) or limit
// (MAX_SIZE alone); vector2 is the limit when MAX_SIZE and MIN_SIZE are both set. Zero
// sizes measure the child, zero limits do not limit.
class CFrameChildItem : public FrameLayoutItem {
public:
    CFrameChildItem(int32_t childCode, uint32_t flags, int32_t siblingCode, MathVec2 vector1, MathVec2 vector2)
        : m_childCode(childCode), m_flags(flags), m_siblingCode(siblingCode), m_vector1(vector1), m_vector2(vector2) {}
    void Measure(FrameLayoutState& state, MathVec2& out) override;
    bool Place(FrameLayoutState& state, Frame* owner, bool apply) override;
    bool Matches(int32_t childCode) const override { return childCode == m_childCode; }

private:
    int32_t m_childCode;
    uint32_t m_flags;
    int32_t m_siblingCode;
    MathVec2 m_vector1;
    MathVec2 m_vector2;
    int32_t m_placedIndex = -1;  // where the last run put it among the placed; -1 skipped
};

// FrameAddLayoutItem with the item's vectors.
void FrameAddLayoutItemVectors(Frame* frame, int32_t childCode, uint32_t flags, int32_t siblingCode,
                               MathVec2 vector1, MathVec2 vector2);
// Places every item of the frame for a client area of w x h (nothing without items).
// False when the frame died on the way.
bool FrameLayoutSolve(Frame* frame, float w, float h);

}  // namespace IFrame
