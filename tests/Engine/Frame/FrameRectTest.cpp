/*
 * Checks the geometry calls that read a frame's stored rects: hit tests, clips, placement, point
 * mapping, insets and the drawing transform. The fixture writes outer, client and clip rects into
 * the root, a parent and its child, and each test compares results worked out from those numbers.
 * The three rects of a frame mostly differ, so a wrong result shows which one was read. Y grows
 * upward throughout.
 */
#include "Engine/Frame/FrameRect.h"

#include <gtest/gtest.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Gr/GrTransform.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"

// Rects are what a layout pass leaves; these tests set them directly.

namespace {

// Some calls under test take the record and others the id, so the tests keep ids and convert here.
Frame* Rec(uint32_t id) { return IFrame::FrameFromId(id); }

void SetRects(uint32_t id, MathRect outer, MathRect client, MathRect clip) {
    IFrame::CRect& r = Rec(id)->rect;
    r.m_outer = outer;
    r.m_client = client;
    r.m_clip = clip;
}

// The ids are fixed by creation order: root 1, parent 2 (class A) and child 3 (class B), and the
// expected logs rely on them.
class FrameRects : public testing::Test {
protected:
    CFrameHarness h;
    uint32_t parent = 0, child = 0;
    void SetUp() override {
        FrameSetScreenMetrics(1920, 1080, 1.0f);  // unit 1
        parent = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        child = FrameCreate(parent, 0, 1, CFrameHarness::Proc(1), nullptr, nullptr);
        SetRects(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080});
        // The clip has fractional edges on purpose, so that snapping it outward gives different
        // numbers.
        SetRects(parent, {100, 100, 500, 400}, {110, 105, 490, 380}, {110.4f, 105.2f, 489.6f, 379.5f});
        SetRects(child, {200, 200, 300, 250}, {202, 202, 298, 248}, {202, 202, 298, 248});
        h.LogOnly({FRAME_MSG_HIT_TEST, FRAME_MSG_HIT_TEST_CLIENT});
        // Discards what creating the frames logged, so each test starts with an empty log.
        CallLogTake();
    }
};

}  // namespace

// FRAME_MSG_HIT_TEST_CLIENT follows only when the first message ends in a hit. The point 200,200
// hits although the client rect starts at 202, so the default answer goes by the outer rect.
TEST_F(FrameRects, HitTestIsHalfOpenAndAsksTheFrame) {
    struct {
        MathVec2 p;
        int32_t want;
        const char* log;
    } const cases[] = {
        {{250, 225}, 1, "B 3 FRAME_MSG_HIT_TEST\nB 3 FRAME_MSG_HIT_TEST_CLIENT\n"},
        {{200, 200}, 1, "B 3 FRAME_MSG_HIT_TEST\nB 3 FRAME_MSG_HIT_TEST_CLIENT\n"},
        {{300, 225}, 0, "B 3 FRAME_MSG_HIT_TEST\n"},  // the right edge is outside
        {{250, 250}, 0, "B 3 FRAME_MSG_HIT_TEST\n"},  // and so is the top
        {{50, 50}, 0, ""},                            // outside the parent's clip: no message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(FrameHitTestPoint(Rec(child), &c.p), c.want);
        EXPECT_EQ(h.Take(), c.log);
    }
}

TEST_F(FrameRects, FrameMayClaimPointsOutsideItsRect) {
    std::vector<FrameHitTestMsg> seen;
    // Answers 1 for every point, so only the parent's clip can still keep a point away from this
    // frame.
    h.On(1, FRAME_MSG_HIT_TEST, [&](const FrameMsgHdr*, void* p1, void*) {
        FrameHitTestMsg* m = (FrameHitTestMsg*)p1;
        seen.push_back(*m);
        *m->result = 1;
    });
    h.On(1, FRAME_MSG_HIT_TEST_CLIENT,
         [&](const FrameMsgHdr*, void* p1, void*) { seen.push_back(*(FrameHitTestMsg*)p1); });
    // From the outer corner 200,200 the point is 150,100 away, and from the client corner 202,202
    // it is 148,98 away. The client size is 96 by 46.
    MathVec2 p = {350, 300};  // inside the parent's clip, outside the child
    EXPECT_EQ(FrameHitTestPoint(Rec(child), &p), 1);
    ASSERT_EQ(seen.size(), 2u);
    // Relative to the outer rect, then to the client rect, with their sizes.
    EXPECT_FLOAT_EQ(seen[0].x, 150);
    EXPECT_FLOAT_EQ(seen[0].y, 100);
    EXPECT_FLOAT_EQ(seen[0].w, 100);
    EXPECT_FLOAT_EQ(seen[0].h, 50);
    EXPECT_FLOAT_EQ(seen[1].x, 148);
    EXPECT_FLOAT_EQ(seen[1].y, 98);
    EXPECT_FLOAT_EQ(seen[1].w, 96);
    EXPECT_FLOAT_EQ(seen[1].h, 46);
}

// The limit is a squared distance and is inclusive. The point 310,260 lies 10 beyond the right
// edge and 10 beyond the top, so it gives 100 + 100 = 200 and misses a limit of 100.
TEST_F(FrameRects, NearHitMeasuresDistanceToTheRect) {
    struct {
        MathVec2 p;
        float maxSq;
        int32_t want;
        float distSq;  // -1: left untouched
    } const cases[] = {
        {{250, 225}, 0, 1, 0},
        {{310, 225}, 100, 1, 100},  // 10 to the right: just within
        {{310, 260}, 100, 0, 200},  // diagonal: too far, still measured
        {{50, 50}, 100, 0, -1},     // the parent's clip is already too far
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        // No squared distance can be -1, so finding it afterwards proves the call returned without
        // writing one.
        float d = -1;
        EXPECT_EQ(FrameHitTestNear(Rec(child), &c.p, c.maxSq, &d), c.want);
        EXPECT_FLOAT_EQ(d, c.distSq);
    }
}

// Low edges round down and high edges up: 110.4 to 110, 105.2 to 105, 489.6 to 490 and 379.5 to
// 380. The root and a popup get the whole screen, the popup even though it has a parent.
TEST_F(FrameRects, ParentClipIsSnappedOutwardOrTheScreen) {
    MathRect clip;
    FrameGetParentClip(&clip, Rec(child));
    EXPECT_FLOAT_EQ(clip.x0, 110);
    EXPECT_FLOAT_EQ(clip.y0, 105);
    EXPECT_FLOAT_EQ(clip.x1, 490);
    EXPECT_FLOAT_EQ(clip.y1, 380);
    uint32_t popup = FrameCreate(parent, FRAME_STYLE_POPUP, 2, CFrameHarness::Proc(2), nullptr, nullptr);
    for (uint32_t id : {1u, popup}) {
        FrameGetParentClip(&clip, Rec(id));
        EXPECT_FLOAT_EQ(clip.x1, 1920);
        EXPECT_FLOAT_EQ(clip.y1, 1080);
    }
}

// The offset runs from the parent's client corner to the child's outer corner: 200 - 110 = 90 and
// 200 - 105 = 95. The parent size is its client size, so its height is 380 - 105 = 275.
TEST_F(FrameRects, PlacementAndOffsets) {
    MathVec2 offset, size, parentSize;
    uint32_t anchors = 0;
    FrameGetPlacement(child, &offset, &size, &parentSize, &anchors);
    EXPECT_FLOAT_EQ(offset.x, 90);
    EXPECT_FLOAT_EQ(offset.y, 95);
    EXPECT_FLOAT_EQ(size.x, 100);
    EXPECT_FLOAT_EQ(parentSize.y, 275);
    EXPECT_EQ(anchors, FRAME_ANCHOR_FORM);
    // Id 0 is taken as the root here, and outputs that are not wanted may be null.
    FrameGetPlacement(0, &offset, nullptr, &parentSize, nullptr);  // the root
    EXPECT_FLOAT_EQ(offset.x, 0);
    EXPECT_FLOAT_EQ(offset.y, 0);
    EXPECT_FLOAT_EQ(parentSize.x, 1920);
    EXPECT_FLOAT_EQ(parentSize.y, 1080);
    MathVec2 topLeft;
    FrameGetTopLeftOffset(&topLeft, Rec(child));
    EXPECT_FLOAT_EQ(topLeft.x, 90);
    EXPECT_FLOAT_EQ(topLeft.y, 130);  // 380 - 250, measured down from the parent's top
}

// Points go through root space by client corners: 202 + 10 = 212 and 202 + 20 = 222, then less the
// parent's 110 and 105 gives 102 and 117.
TEST_F(FrameRects, PointsMapBetweenSpaces) {
    MathVec2 p = {10, 20}, out;
    FrameMapPoint(&out, child, &p, parent);
    EXPECT_FLOAT_EQ(out.x, 102);
    EXPECT_FLOAT_EQ(out.y, 117);
    FrameMapPoint(&out, child, &p, 0);  // to the root
    EXPECT_FLOAT_EQ(out.x, 212);
    // The top left in normalized coordinates is client x 0 and y 46, the full client height, as y
    // grows upward in both spaces.
    MathVec2 ndc = {-1, 1};
    FrameNdcToClient(&out, child, &ndc);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 46);
    MathVec2 back;
    FrameClientToNdc(&back, child, &out);
    EXPECT_FLOAT_EQ(back.x, -1);
    EXPECT_FLOAT_EQ(back.y, 1);
}

// Id 0 and mapping a frame onto itself are refused softly, with a zeroed result and one log line
// each. An unknown nonzero id is fatal instead.
TEST_F(FrameRects, ReadersRefuseAMissingFrame) {
    CLogCapture log;
    MathRect r = {1, 1, 1, 1};
    FrameGetRect(&r, 0);
    EXPECT_FLOAT_EQ(r.x1, 0);
    // The output starts at 5 so that the zeros checked below must have been written by the call.
    MathVec2 p = {1, 2}, out = {5, 5};
    FrameMapPoint(&out, child, &p, child);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 0);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_DEATH(FrameGetRect(&r, 999), "Validate\\(id\\)");
}

TEST_F(FrameRects, InsetsComeFromTheFrame) {
    // Fills only the first and last of the four values. The second is still expected to be 0, so
    // the call has to clear them before it sends the message.
    h.On(1, FRAME_MSG_GET_INSETS, [](const FrameMsgHdr*, void*, void* p2) {
        float* insets = (float*)p2;
        insets[0] = 2;
        insets[3] = 4;
    });
    MathRect insets;
    FrameGetInsets(&insets, child);
    EXPECT_FLOAT_EQ(insets.x0, 2);
    EXPECT_FLOAT_EQ(insets.y0, 0);
    EXPECT_FLOAT_EQ(insets.y1, 4);
    FrameGetInsets(&insets, parent);  // ignores the message: none
    EXPECT_FLOAT_EQ(insets.x0, 0);
}

// Drawing starts with the client origin snapped to the pixel grid at depth 1.
TEST_F(FrameRects, BeginDrawPutsClientSpaceOnThePixelGrid) {
    // One edge lies just above 202 and the other just below, so only rounding to the nearest pixel
    // gives 202 for both.
    SetRects(child, {200, 200, 300, 250}, {202.4f, 201.6f, 298, 248}, {202, 202, 298, 248});
    FrameBeginDraw(Rec(child), FRAME_DRAW_PARENT_CLIP);
    MathVec3 origin = {0, 0, 0};
    MathVec3 world;
    // The assignment copies the zero origin into world and passes its address, so the point is
    // transformed in place.
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &(world = origin));
    EXPECT_FLOAT_EQ(world.x, 202);
    EXPECT_FLOAT_EQ(world.y, 202);
    EXPECT_FLOAT_EQ(world.z, 1);
}
