// The item solver and the content size it gives a measured frame.

#include "Engine/Frame/FrameLayoutSolver.h"

#include <algorithm>

#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace IFrame {

namespace {

// Region of a set of alignment flags: ALIGN_BOTTOM wins over ALIGN_TOP, ALIGN_LEFT over
// ALIGN_RIGHT.
uint32_t RegionRow(uint32_t flags) {
    if (flags & FRAME_LAYOUT_ALIGN_BOTTOM) return 0;
    if (flags & FRAME_LAYOUT_ALIGN_TOP) return 2;
    return 1;
}
uint32_t RegionColumn(uint32_t flags) {
    if (flags & FRAME_LAYOUT_ALIGN_LEFT) return 1;
    if (flags & FRAME_LAYOUT_ALIGN_RIGHT) return 2;
    return 0;
}
// ALIGN_LEFT with ALIGN_TOP gives 2 * 3 + 1 = 7; no alignment flags give 3, the middle of the
// centre column.
uint32_t Region(uint32_t flags) { return RegionRow(flags) * 3 + RegionColumn(flags); }

// A box with no extent on one axis counts as empty, so an untouched region, still a single point,
// does too.
bool BoxEmpty(const MathRect& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

// A centred box counts twice its larger reach from the centre line: it grows both ways.
float ExtentX(const FrameLayoutState& s, uint32_t box) {
    const MathRect& b = s.boxes[box];
    // With a width of 200, a centred box from 80 to 150 reaches 20 left and 50 right of the line
    // at 100, so it needs 100, not its own 70.
    if (box % 3 == 0) return 2.0f * std::max(b.x1 - s.w / 2.0f, s.w / 2.0f - b.x0);
    return b.x1 - b.x0;
}
float ExtentY(const FrameLayoutState& s, uint32_t box) {
    const MathRect& b = s.boxes[box];
    if (box / 3 == 1) return 2.0f * std::max(b.y1 - s.h / 2.0f, s.h / 2.0f - b.y0);
    return b.y1 - b.y0;
}

// What a row (or column) of regions needs: two sides around a middle.
float LineSum(FrameLayoutState& s, uint32_t side1, uint32_t middle, uint32_t side2, bool horizontal) {
    auto ext = [&](uint32_t box) { return horizontal ? ExtentX(s, box) : ExtentY(s, box); };
    uint32_t n = (BoxEmpty(s.boxes[side1]) ? 0 : 1) + (BoxEmpty(s.boxes[side2]) ? 0 : 1);
    float total;
    if (BoxEmpty(s.boxes[middle])) {
        // Also keeps n at 1 or more below, where the unsigned n - 1 would otherwise wrap.
        if (!n) return 0.0f;
        total = ext(side1) + ext(side2);
    } else {
        ++n;
        // The middle stays centred, so the larger side is reserved on both sides of it. Sides of
        // 30 and 50, a middle of 40 and a gap of 5 need 40 + 2 * 50 + 2 * 5 = 150.
        total = ext(middle) + 2.0f * std::max(ext(side1), ext(side2));
    }
    return (float)(n - 1) * s.Gap() + total;
}

// The sibling's rect with the edge it is placed against moved to its band's edge: the
// whole column or row of regions its reference flags select.
void BandEdges(const FrameLayoutState& s, uint32_t reference, uint32_t flags, MathRect* sib) {
    // The boxes hold only the items placed so far. An untouched box adds just its anchor point:
    // left boxes ending at 60 and 90 and an untouched one at 0 give x1 = 90.
    const MathRect* b = s.boxes;
    float x0, x1, y0, y1;
    switch (RegionColumn(reference)) {
    case 1:
        x0 = 0.0f;
        x1 = std::max({b[1].x1, b[4].x1, b[7].x1});
        break;
    case 2:
        x0 = std::min({b[2].x0, b[5].x0, b[8].x0});
        x1 = s.w;
        break;
    default:
        x0 = std::min({b[0].x0, b[3].x0, b[6].x0});
        x1 = std::max({b[0].x1, b[3].x1, b[6].x1});
        break;
    }
    switch (RegionRow(reference)) {
    case 0:
        y0 = 0.0f;
        y1 = std::max({b[0].y1, b[1].y1, b[2].y1});
        break;
    case 2:
        y0 = std::min({b[6].y0, b[7].y0, b[8].y0});
        y1 = s.h;
        break;
    default:
        y0 = std::min({b[3].y0, b[4].y0, b[5].y0});
        y1 = std::max({b[3].y1, b[4].y1, b[5].y1});
        break;
    }
    // Only the edge that PositionOnAxis will read is moved; the sibling's other edge stays its
    // own.
    if (flags & FRAME_LAYOUT_RIGHT_OF) sib->x1 = x1;
    else if (flags & FRAME_LAYOUT_LEFT_OF) sib->x0 = x0;
    if (flags & FRAME_LAYOUT_ABOVE) sib->y1 = y1;
    else if (flags & FRAME_LAYOUT_BELOW) sib->y0 = y0;
}

// Space available on one axis when placed against the sibling edges lo..hi.
struct AxisFlags {
    // The members are named for growing coordinates. y grows upwards, so ABOVE is the "after" of
    // the vertical axis and ALIGN_BOTTOM its low side.
    uint32_t after, before, alignLow, alignHigh;  // RIGHT_OF, LEFT_OF, ALIGN_LEFT, ALIGN_RIGHT
};
constexpr AxisFlags AXIS_X = {FRAME_LAYOUT_RIGHT_OF, FRAME_LAYOUT_LEFT_OF, FRAME_LAYOUT_ALIGN_LEFT,
                              FRAME_LAYOUT_ALIGN_RIGHT};
constexpr AxisFlags AXIS_Y = {FRAME_LAYOUT_ABOVE, FRAME_LAYOUT_BELOW, FRAME_LAYOUT_ALIGN_BOTTOM,
                              FRAME_LAYOUT_ALIGN_TOP};

// Tests the flags in the same order as PositionOnAxis, and the two must stay in step, or a child
// is sized for one spot and put in another. For a sibling at 20..60 in an extent of 200 with a gap
// of 5, "after" leaves 200 - 60 - 5 = 135 and "before" leaves 20 - 5 = 15. The result can be
// negative; Place raises the final size to 0.
float AvailableOnAxis(uint32_t flags, const AxisFlags& a, float lo, float hi, float off, float gap, float extent) {
    float v;
    if (flags & a.after) {
        v = extent - hi - off - gap;
    } else if (flags & a.before) {
        v = off + lo - gap;
    } else if (flags & a.alignLow) {
        v = extent - lo - off;
    } else if (flags & FRAME_LAYOUT_CENTER) {
        float c = (lo + hi) / 2.0f;
        // Growth is even about the sibling's centre, so the nearer border decides: a centre at 40
        // in 200 leaves 2 * 40 = 80.
        v = 2.0f * std::min(c + off, extent - c - off);
    } else if (flags & a.alignHigh) {
        v = off + hi;
    } else {
        v = extent;
    }
    return std::min(v, extent);
}

float PositionOnAxis(uint32_t flags, uint32_t reference, const AxisFlags& a, float lo, float hi, float size, float gap,
                     float extent) {
    if (flags & a.after) return gap + hi;
    if (flags & a.before) return lo - size - gap;
    if (flags & a.alignLow) return lo;
    if (flags & FRAME_LAYOUT_CENTER) return (lo + hi) / 2.0f - size / 2.0f;
    if (flags & a.alignHigh) return hi - size;
    // No flag ties the item to its sibling on this axis, so it follows the alignment the sibling
    // was placed by. An item that is only ABOVE a left-aligned one thus starts at x = 0.
    if (reference & a.alignLow) return 0.0f;
    if (reference & a.alignHigh) return extent - size;
    return (extent - size) / 2.0f;
}

}  // namespace

// Each box starts as a point on the border or centre line its region hangs from, and Place only
// grows it, so the distance to that line counts as needed space. A right-hand item at 150..180 in
// a width of 200 makes the box 150..200. The order of xs and ys must match RegionColumn and
// RegionRow.
FrameLayoutState::FrameLayoutState(float width, float height) : w(width), h(height) {
    const float xs[3] = {width / 2.0f, 0.0f, width};
    const float ys[3] = {0.0f, height / 2.0f, height};
    for (uint32_t i = 0; i < FRAME_LAYOUT_REGIONS; ++i) {
        float x = xs[i % 3], y = ys[i / 3];
        boxes[i] = {x, y, x, y};
    }
}

float FrameLayoutState::Gap() {
    // A separate flag marks the height as fetched, so a height of 0 is remembered too.
    if (!gapKnown) {
        gap = FrameTextStyleGetHeight(0);
        gapKnown = true;
    }
    return gap;
}

// Finds the sibling, works out the room next to it, settles the size, then the position, and last
// records the result in state. Later items look it up there, so an item can be placed only against
// those before it in the list.
bool CFrameChildItem::Place(FrameLayoutState& state, Frame* owner, bool apply) {
    // Read before anything can destroy the owner, for the check after measuring.
    uint32_t ownerId = owner->msg.m_id;
    const uint32_t flags = m_flags;
    const float W = state.w, H = state.h;
    // Measure passes over an item that still has -1 here.
    m_placedIndex = -1;
    uint32_t childId = FrameGetChild(ownerId, (uint32_t)m_childCode);
    Frame* child = childId ? FrameFromId(childId) : nullptr;
    // When measuring, popups and overlays take no space and are not recorded, so they are no
    // sibling to later items either.
    if (!apply && child && (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) return true;

    MathVec2 off = (flags & FRAME_LAYOUT_OFFSET) ? m_vector1 : MathVec2{0.0f, 0.0f};
    float gap = (flags & FRAME_LAYOUT_GAP) ? state.Gap() : 0.0f;

    int32_t sibling = -1;
    if (uint32_t count = state.codes.Count()) {
        // Searches backwards, so the latest item with a repeated code is found, and -1 stops at
        // once on the item placed last.
        for (uint32_t i = count; i-- > 0;) {
            if (m_siblingCode == -1 || state.codes[i] == m_siblingCode) {
                sibling = (int32_t)i;
                break;
            }
        }
    }
    MathRect sib = sibling >= 0 ? state.rects[(uint32_t)sibling] : MathRect{0.0f, 0.0f, 0.0f, 0.0f};
    // Taken before BandEdges moves an edge, so the sibling size flags use the sibling's own size,
    // not the band's.
    const float sibW = sib.x1 - sib.x0, sibH = sib.y1 - sib.y0;
    if ((flags & FRAME_LAYOUT_BAND) && sibling >= 0) BandEdges(state, state.anchorFlags[(uint32_t)sibling], flags, &sib);
    const bool beside = (flags & FRAME_LAYOUT_BESIDE) != 0, aboveBelow = (flags & FRAME_LAYOUT_ABOVE_BELOW) != 0;

    float w = 0.0f, h = 0.0f;
    bool visible = child && !child->state.Test(FRAME_STATE_INVISIBLE_MASK);
    // A missing child, or a hidden one with COLLAPSE_HIDDEN, keeps size 0 but is still positioned
    // and recorded, so later items can be placed against it.
    if (child && (visible || !(flags & FRAME_LAYOUT_COLLAPSE_HIDDEN))) {
        constexpr uint32_t vectorRoles = FRAME_LAYOUT_MAX_SIZE | FRAME_LAYOUT_MIN_SIZE | FRAME_LAYOUT_OFFSET;
        if (!(flags & vectorRoles)) {
            w = m_vector1.x;
            h = m_vector1.y;
        }
        MathVec2 avail;
        if (child->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)) {
            avail = {1.0f, 1.0f};
        } else if (flags & FRAME_LAYOUT_AREA) {
            avail = {W, H};
        } else {
            avail = {AvailableOnAxis(flags, AXIS_X, sib.x0, sib.x1, off.x, gap, W),
                     AvailableOnAxis(flags, AXIS_Y, sib.y0, sib.y1, off.y, gap, H)};
        }
        // Filling waits for the apply run. While measuring, the size stays 0 and the child is
        // asked what it wants, instead of claiming all the room on offer.
        if (apply && (flags & FRAME_LAYOUT_FILL_WIDTH)) w = avail.x;
        if (apply && (flags & FRAME_LAYOUT_FILL_HEIGHT)) h = avail.y;
        // The limit narrows only the room offered to the child's measuring; a fixed or filled size
        // is not cut by it.
        if (flags & FRAME_LAYOUT_MAX_SIZE) {
            MathVec2 limit = (flags & FRAME_LAYOUT_MIN_SIZE) ? m_vector2 : m_vector1;
            if (limit.x != 0.0f) avail.x = std::min(avail.x, limit.x);
            if (limit.y != 0.0f) avail.y = std::min(avail.y, limit.y);
        }
        if (flags & FRAME_LAYOUT_LIMIT_TO_SIBLING) {
            if (beside) avail.y = std::min(avail.y, sibH);
            if (aboveBelow) avail.x = std::min(avail.x, sibW);
        }
        // Comes after the limit, so the minimum wins: a limit of 100 with a minimum of 120 offers
        // 120.
        if (flags & FRAME_LAYOUT_MIN_SIZE) avail = {std::max(avail.x, m_vector1.x), std::max(avail.y, m_vector1.y)};
        if (flags & FRAME_LAYOUT_AT_LEAST_SIBLING) {
            if (beside) avail.y = std::max(avail.y, sibH);
            if (aboveBelow) avail.x = std::max(avail.x, sibW);
        }
        if (flags & FRAME_LAYOUT_MATCH_SIBLING) {
            if (beside) h = sibH;
            if (aboveBelow) w = sibW;
        }
        // Zero means not yet known. An axis that is known is passed on as it stands, so a child
        // filled to a width of 135 can report its height for that width.
        if (w == 0.0f || h == 0.0f) {
            MathVec2 desired = FrameDesiredSize(child, {w != 0.0f ? w : avail.x, h != 0.0f ? h : avail.y});
            // The child's measuring may have destroyed the owner, and this item with it.
            if (FrameFromIdOrNull(ownerId) != owner) return false;
            // Ids are looked up and compared with the old pointers, which are not followed. A
            // child that died leaves its measured size in the layout.
            if (FrameFromIdOrNull(childId) != child) child = nullptr;
            if (w == 0.0f) w = desired.x;
            if (h == 0.0f) h = desired.y;
            // Its later size requests reach this owner.
            if (child) child->style |= FRAME_STYLE_MEASURED_NOTIFY | FRAME_STYLE_MEASURED_REQUEST;
        }
        // Repeated on the final size, since the child may ask for less than it was offered.
        if (flags & FRAME_LAYOUT_MIN_SIZE) {
            w = std::max(w, m_vector1.x);
            h = std::max(h, m_vector1.y);
        }
        if (flags & FRAME_LAYOUT_AT_LEAST_SIBLING) {
            if (beside) h = std::max(h, sibH);
            if (aboveBelow) w = std::max(w, sibW);
        }
        // Cleared only after measuring, so the child is still measured and marked for notification
        // but adds no space on this axis.
        if (!apply && (flags & FRAME_LAYOUT_NO_MEASURE_WIDTH)) w = 0.0f;
        if (!apply && (flags & FRAME_LAYOUT_NO_MEASURE_HEIGHT)) h = 0.0f;
        w = std::max(w, 0.0f);
        h = std::max(h, 0.0f);
    }

    // An item placed against a sibling inherits its reference flags, so a whole chain adds to the
    // region of the AREA item it started from.
    uint32_t reference = (flags & FRAME_LAYOUT_AREA) ? flags : sibling >= 0 ? state.anchorFlags[(uint32_t)sibling] : 0;
    float x, y;
    if (flags & FRAME_LAYOUT_AREA) {
        x = (flags & FRAME_LAYOUT_ALIGN_LEFT) ? 0.0f : (flags & FRAME_LAYOUT_ALIGN_RIGHT) ? W - w : (W - w) / 2.0f;
        y = (flags & FRAME_LAYOUT_ALIGN_BOTTOM) ? 0.0f : (flags & FRAME_LAYOUT_ALIGN_TOP) ? H - h : (H - h) / 2.0f;
    } else {
        x = PositionOnAxis(flags, reference, AXIS_X, sib.x0, sib.x1, w, gap, W);
        y = PositionOnAxis(flags, reference, AXIS_Y, sib.y0, sib.y1, h, gap, H);
    }
    x += off.x;
    y += off.y;
    if (child && !(child->style & FRAME_STYLE_POPUP)) {
        // The lower bound is applied last, so a child too big for the area starts at 0 and runs
        // over the right: x = 10 with W = 100 and w = 120 gives min(10, -20) = -20, then 0.
        x = std::max(0.0f, std::min(x, W - w));
        y = std::max(0.0f, std::min(y, H - h));
    }

    MathRect& box = state.boxes[Region(reference)];
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + w), std::max(box.y1, y + h)};
    // The index is the count before the three adds, which must stay together to keep the arrays
    // parallel.
    m_placedIndex = (int32_t)state.codes.Count();
    state.codes.Add(m_childCode);
    state.rects.Add({x, y, x + w, y + h});
    state.anchorFlags.Add(reference);

    if (apply && child) {
        // What FrameSetPos and FrameSetSize store; a child already there is not queued
        // again, so an owner's pass that changes nothing costs its children nothing.
        FramePosition want = {FRAME_ANCHOR_LEFT_BOTTOM, x, y, x + w, y + h};
        FramePosition& have = child->rect.m_position;
        if (have.flags != want.flags || have.left != want.left || have.bottom != want.bottom ||
            have.right != want.right || have.top != want.top) {
            have = want;
            FrameLayoutQueue(child);
        }
    }
    return true;
}

// Covers AREA items that also name a side of a sibling. Place puts them by the area alone, so the
// room for both regions next to each other is added here, from the finished boxes.
void CFrameChildItem::Measure(FrameLayoutState& state, MathVec2& out) {
    constexpr uint32_t sides = FRAME_LAYOUT_BESIDE | FRAME_LAYOUT_ABOVE_BELOW;
    if (!(m_flags & FRAME_LAYOUT_AREA) || !(m_flags & sides) || m_placedIndex < 0) return;
    int32_t sibling = -1;
    if (m_siblingCode == -1) {
        // The first placed item gets -1 here and needs nothing extra.
        sibling = m_placedIndex - 1;
    } else {
        // All items are recorded by now, so unlike in Place this can also find one that comes
        // later in the list.
        for (uint32_t i = state.codes.Count(); i-- > 0;) {
            if (state.codes[i] == m_siblingCode) {
                sibling = (int32_t)i;
                break;
            }
        }
    }
    if (sibling < 0) return;
    uint32_t sibRegion = Region(state.anchorFlags[(uint32_t)sibling]);
    uint32_t ownRegion = Region(m_flags);
    float gap = state.Gap();
    if (m_flags & FRAME_LAYOUT_BESIDE) {
        float a = ExtentX(state, sibRegion), b = ExtentX(state, ownRegion);
        // A centred region needs its neighbour's room on both sides. With a gap of 5, a = 30 and b
        // = 40, an own centred region needs 2 * 35 + 40 = 110, a centred sibling 30 + 2 * 45 =
        // 120, and neither 75.
        float need = ownRegion % 3 == 0   ? 2.0f * (gap + a) + b
                     : sibRegion % 3 == 0 ? a + 2.0f * (gap + b)
                                          : gap + a + b;
        out.x = std::max(out.x, need);
    }
    if (m_flags & FRAME_LAYOUT_ABOVE_BELOW) {
        float a = ExtentY(state, sibRegion), b = ExtentY(state, ownRegion);
        // Same sums as for the width, but the middle row is number 1 where the centre column is
        // number 0.
        float need = ownRegion / 3 == 1   ? 2.0f * (gap + a) + b
                     : sibRegion / 3 == 1 ? a + 2.0f * (gap + b)
                                          : gap + a + b;
        out.y = std::max(out.y, need);
    }
}

void FrameAddLayoutItemVectors(Frame* frame, int32_t childCode, uint32_t flags, int32_t siblingCode,
                               MathVec2 vector1, MathVec2 vector2) {
    // The first item has no sibling to be placed against, so the client area takes that part.
    if (!frame->layout.Count()) flags |= FRAME_LAYOUT_AREA;
    frame->layout.Add(new CFrameChildItem(childCode, flags, siblingCode, vector1, vector2));
    // Kept so that the frame can be looked up again after the request, before its pointer is used.
    uint32_t id = frame->msg.m_id;
    FrameRequestLayout(id);
    if (FrameFromIdOrNull(id) == frame) FrameLayoutQueue(frame);
}

bool FrameLayoutSolve(Frame* frame, float w, float h) {
    if (!frame->layout.Count()) return true;
    FrameLayoutState state(w, h);
    // An item added by a child's measuring waits for the next run.
    uint32_t count = frame->layout.Count();
    for (uint32_t i = 0; i < count; ++i)
        if (!frame->layout[i]->Place(state, frame, true)) return false;
    return true;
}

// Lays the items out in the offered size without moving any child, then adds up what the regions
// need. The result can differ from avail in either direction, and is zero when there are no items
// or the frame died.
MathVec2 FrameLayoutContentSize(Frame* frame, MathVec2 avail) {
    if (!frame->layout.Count()) return {0.0f, 0.0f};
    FrameLayoutState state(avail.x, avail.y);
    uint32_t count = frame->layout.Count();
    for (uint32_t i = 0; i < count; ++i)
        if (!frame->layout[i]->Place(state, frame, false)) return {0.0f, 0.0f};
    // Rows left-centre-right for the width, columns bottom-middle-top for the height.
    MathVec2 out = {std::max({LineSum(state, 1, 0, 2, true), LineSum(state, 4, 3, 5, true),
                              LineSum(state, 7, 6, 8, true)}),
                    std::max({LineSum(state, 1, 4, 7, false), LineSum(state, 0, 3, 6, false),
                              LineSum(state, 2, 5, 8, false)})};
    // Needs every box complete, so it cannot join the placing loop. It only ever raises out.
    for (uint32_t i = 0; i < count; ++i) frame->layout[i]->Measure(state, out);
    return out;
}

}  // namespace IFrame

// With zero vectors the item has no fixed size, offset, minimum or limit, so a size that no flag
// sets comes from measuring the child.
void FrameAddLayoutItem(uint32_t frameId, int32_t childCode, uint32_t flags, int32_t siblingCode) {
    IFrame::FrameAddLayoutItemVectors(IFrame::FrameFromId(frameId), childCode, flags, siblingCode, {0.0f, 0.0f},
                                      {0.0f, 0.0f});
}
