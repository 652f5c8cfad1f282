#include "Engine/Frame/FramePlace.h"

#include <gtest/gtest.h>

#include <limits>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "FrameLayoutKit.h"
#include "support/FrameHarness.h"

// Placement through real layout passes on a 1920 x 1080 screen of unit 1. Class "A" is the
// parent, "B" to "D" are children that answer FRAME_MSG_MEASURE when a test says so.

namespace {

using namespace LayoutKit;

class FramePlace : public testing::Test {
protected:
    CFrameHarness h;
    uint32_t parent = 0;
    void SetUp() override {
        FrameSetScreenMetrics(1920, 1080, 1.0f);
        parent = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        SetParentSize(400, 300);
    }
    void SetParentSize(float w, float h) {
        MathVec2 off = {0, 0}, size = {w, h};
        FrameSetRect(parent, &off, &size);
        FrameLayoutRun();
    }
    uint32_t Child(int cls = 1) { return FrameCreate(parent, 0, 2, CFrameHarness::Proc(cls), nullptr, nullptr); }
    // The class answers FRAME_MSG_MEASURE with this client size.
    void Measures(int cls, MathVec2 size) {
        h.On(cls, FRAME_MSG_MEASURE, [size](const FrameMsgHdr*, void* p1, void*) {
            *((FrameMeasureMsg*)p1)->result = size;
        });
    }
};

}  // namespace

// Each anchor keeps its own distances when the parent grows from 400 x 300 to 500 x 400.
TEST_F(FramePlace, AnchorsKeepTheirDistancesWhenTheParentGrows) {
    struct {
        const char* name;
        uint32_t anchors;
        MathVec2 off, size;
        MathRect grown;
    } const cases[] = {
        {"right, bottom", FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM, {300, 10}, {50, 20}, {400, 10, 450, 30}},
        {"centred", 0, {100, 50}, {200, 100}, {150, 100, 350, 200}},
        {"stretched across, top",
         FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP,
         {50, 250},
         {300, 40},
         {50, 350, 450, 390}},
        {"left, bottom", FRAME_ANCHOR_LEFT_BOTTOM, {20, 30}, {100, 50}, {20, 30, 120, 80}},
        {"stretched up", FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_TOP, {0, 20}, {10, 260}, {0, 20, 10, 380}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetParentSize(400, 300);
        uint32_t child = Child();
        FrameSetRectAnchored(child, &c.off, &c.size, c.anchors);
        FrameLayoutRun();
        ExpectRect(InParent(child), {c.off.x, c.off.y, c.off.x + c.size.x, c.off.y + c.size.y});
        SetParentSize(500, 400);
        ExpectRect(InParent(child), c.grown);
        FrameDestroy(child);
    }
}

// A new width keeps the anchored edge (or the centre); a stretched frame keeps following its
// parent; a negative width counts as 1.
TEST_F(FramePlace, ResizingKeepsTheAnchoring) {
    struct {
        const char* name;
        uint32_t anchors;
        float x, w, newW;
        float x0, x1;
    } const cases[] = {
        {"left", FRAME_ANCHOR_LEFT, 20, 100, 60, 20, 80},
        {"right", FRAME_ANCHOR_RIGHT, 300, 50, 80, 270, 350},
        {"centred", 0, 100, 200, 100, 150, 250},
        {"stretched", FRAME_ANCHOR_LEFT | FRAME_ANCHOR_RIGHT, 50, 300, 10, 50, 350},
        {"negative", FRAME_ANCHOR_LEFT, 20, 100, -5, 20, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t child = Child();
        MathVec2 off = {c.x, 10}, size = {c.w, 20};
        FrameSetRectAnchored(child, &off, &size, c.anchors | FRAME_ANCHOR_BOTTOM);
        FrameSetWidth(child, c.newW);
        FrameLayoutRun();
        MathRect r = InParent(child);
        EXPECT_FLOAT_EQ(r.x0, c.x0);
        EXPECT_FLOAT_EQ(r.x1, c.x1);
        FrameDestroy(child);
    }
}

TEST_F(FramePlace, PositionsConvertBothWays) {
    uint32_t child = Child();
    MathVec2 off = {300, 100}, size = {50, 20};
    FrameSetRectAnchored(child, &off, &size, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP);
    FramePosition p;
    FrameGetPosition(child, &p);
    EXPECT_EQ(p.flags, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP);
    EXPECT_FLOAT_EQ(p.left, 100);    // from the right edge to the left edge
    EXPECT_FLOAT_EQ(p.right, 50);    // and to the right edge
    EXPECT_FLOAT_EQ(p.bottom, 200);  // from the top edge down to the bottom edge
    EXPECT_FLOAT_EQ(p.top, 180);
    // The title-bar move: 30 down from the top, 40 from the left, same size.
    MathVec2 topDown = {40, 30};
    IFrame::FrameSetTopDownPos(IFrame::FrameFromId(child), &topDown);
    FrameLayoutRun();
    ExpectRect(InParent(child), {40, 250, 90, 270});
    FrameGetPosition(child, &p);
    EXPECT_EQ(p.flags, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    // The root is never moved.
    FrameSetRectAnchored(1, &off, &size, FRAME_ANCHOR_LEFT_BOTTOM);
    FrameGetPosition(1, &p);
    EXPECT_EQ(p.flags, FRAME_ANCHOR_FORM);
}

// Windows dock children by hand: a strip on the left, one along the top, the rest filled.
TEST_F(FramePlace, MarginsDockChildrenIntoStrips) {
    uint32_t left = Child(1), top = Child(2), rest = Child(3);
    Measures(1, {80, 30});
    Measures(2, {80, 30});
    h.LogOnly({FRAME_MSG_MEASURE});
    MathRect m = {0, 0, 400, 300};
    FrameSetMargins(left, FRAME_PLACE_LEFT | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH, &m, nullptr);
    ExpectRect(m, {80, 0, 400, 300});
    FrameMarginsParams params = {};
    FrameSetMargins(top, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &m, &params);
    ExpectRect(m, {80, 0, 400, 270});
    EXPECT_FLOAT_EQ(params.x, 80);
    EXPECT_FLOAT_EQ(params.y, 270);
    EXPECT_FLOAT_EQ(params.w, 320);
    EXPECT_FLOAT_EQ(params.h, 30);
    FrameSetMargins(rest, FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &m, nullptr);
    // Fixed on both axes: the last one is not measured.
    EXPECT_EQ(h.Take(), "B 3 FRAME_MSG_MEASURE\nC 4 FRAME_MSG_MEASURE\n");
    FrameLayoutRun();
    ExpectRect(InParent(left), {0, 0, 80, 300});
    ExpectRect(InParent(top), {80, 270, 400, 300});
    ExpectRect(InParent(rest), {80, 0, 400, 270});

    // A strip wider than what is left takes no more than there is.
    m = {0, 0, 50, 100};
    FrameSetMargins(left, FRAME_PLACE_LEFT | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH, &m, nullptr);
    ExpectRect(m, {50, 0, 50, 100});
}

TEST_F(FramePlace, MeasuringMarginsSumsOnlyConsumedAxes) {
    uint32_t child = Child(1);
    Measures(1, {80, 30});
    MathRect m = {0, 0, 400, 300};
    MathVec2 occupied = {10, 100};
    FrameMeasureMargins(child, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, &m, &occupied, nullptr);
    EXPECT_FLOAT_EQ(occupied.x, 80);
    EXPECT_FLOAT_EQ(occupied.y, 100);
    uint32_t flags = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
    FrameMeasureMargins(child, flags, &m, &occupied, nullptr);
    EXPECT_FLOAT_EQ(occupied.x, 160);
    EXPECT_FLOAT_EQ(occupied.y, 130);
    ExpectRect(m, {80, 30, 400, 300});
    // Limits from the params: at most 50 wide, exactly 12 high.
    FrameMarginsParams params = {FrameMarginsParams::INPUT_MAX_WIDTH | FrameMarginsParams::INPUT_HEIGHT, 50, 12, 0, 0, 0, 0};
    FrameMeasureMargins(child, FRAME_PLACE_RIGHT | FRAME_PLACE_TOP, &m, &occupied, &params);
    EXPECT_FLOAT_EQ(params.x, 350);
    EXPECT_FLOAT_EQ(params.y, 288);
    EXPECT_FLOAT_EQ(params.w, 50);
    EXPECT_FLOAT_EQ(params.h, 12);
    // The inset form reports what came off.
    occupied = {0, 0};
    m = {0, 0, 100, 100};
    FrameInsetMarginsMeasure(30, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT | FRAME_PLACE_TOP, &m, &occupied);
    ExpectRect(m, {30, 0, 70, 70});
    EXPECT_FLOAT_EQ(occupied.x, 60);
    EXPECT_FLOAT_EQ(occupied.y, 30);
}

TEST_F(FramePlace, MarginMisuseIsFatal) {
    uint32_t child = Child(1);
    MathRect m = {0, 0, 100, 100};
    EXPECT_DEATH(FrameSetMargins(child, FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_HEIGHT, &m, nullptr),
                 "No horizontal placement flags were specified.");
    EXPECT_DEATH(FrameSetMargins(child, FRAME_PLACE_LEFT, &m, nullptr), "No vertical placement flags were specified.");
    EXPECT_DEATH(FrameInsetMargins(5, FRAME_PLACE_CENTER, &m), "marginsFlags & EDGE_FLAGS");
    FrameMarginsParams params = {0x40, 0, 0, 0, 0, 0, 0};
    EXPECT_DEATH(FrameSetMargins(child, FRAME_PLACE_LEFT | FRAME_PLACE_TOP, &m, &params),
                 "params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST");
}

// The desired size measures the client within the bound less the insets, then adds them.
TEST_F(FramePlace, DesiredSizeMeasuresWithinTheBoundLessInsets) {
    uint32_t child = Child(1);
    std::vector<MathVec2> avails;
    h.On(1, FRAME_MSG_GET_INSETS, [](const FrameMsgHdr*, void*, void* p2) {
        float* insets = (float*)p2;
        insets[0] = 1, insets[1] = 2, insets[2] = 3, insets[3] = 4;
    });
    h.On(1, FRAME_MSG_MEASURE, [&](const FrameMsgHdr*, void* p1, void*) {
        FrameMeasureMsg* m = (FrameMeasureMsg*)p1;
        avails.push_back({m->availW, m->availH});
        *m->result = {10, 10};
    });
    FrameSetDefSize(child, 80, 0);
    MathVec2 out, bound = {50, 0};
    FrameGetDesiredSize(&out, child, &bound);
    EXPECT_FLOAT_EQ(out.x, 14);
    EXPECT_FLOAT_EQ(out.y, 16);
    FrameGetNaturalSize(&out, child);
    FrameGetDesiredSize(&out, child, nullptr);  // no bound, as the windows' icons ask
    ASSERT_EQ(avails.size(), 3u);
    EXPECT_FLOAT_EQ(avails[0].x, 76);  // the default width 80 wins over 50
    EXPECT_FLOAT_EQ(avails[0].y, 100000 - 6);
    EXPECT_FLOAT_EQ(avails[1].x, 100000 - 4);
    EXPECT_FLOAT_EQ(avails[2].x, 100000 - 4);
    EXPECT_FLOAT_EQ(avails[2].y, 100000 - 6);

    // A frame destroyed while measuring wants nothing.
    h.On(1, FRAME_MSG_MEASURE, [&](const FrameMsgHdr* hdr, void* p1, void*) {
        *((FrameMeasureMsg*)p1)->result = {10, 10};
        FrameDestroy(hdr->frameId);
    });
    FrameGetNaturalSize(&out, child);
    EXPECT_FALSE(FrameIsValid(child));
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 0);
}

TEST_F(FramePlace, DefaultSizeIsTheLeastTheLayoutGives) {
    uint32_t child = Child(1);
    MathVec2 off = {10, 10}, size = {20, 20};
    FrameSetRect(child, &off, &size);
    FrameSetDefSize(child, 50, 0x10005);  // the low 16 bits are kept
    MathVec2 def;
    FrameGetDefSize(&def, child);
    EXPECT_FLOAT_EQ(def.x, 50);
    EXPECT_FLOAT_EQ(def.y, 5);
    FrameLayoutRun();
    ExpectRect(InParent(child), {10, 10, 60, 30});
}

// The offset is rounded half away from zero, moves every child and makes the frame clip.
TEST_F(FramePlace, ChildOffsetMovesTheChildren) {
    uint32_t child = Child(1);
    MathVec2 off = {10, 10}, size = {20, 20};
    FrameSetRect(child, &off, &size);
    MathVec2 scroll = {2.5f, -2.5f};
    FrameSetChildOffset(parent, &scroll);
    const int32_t* stored = IFrame::FrameFromId(parent)->rect.m_childOffset;
    EXPECT_EQ(stored[0], 3);
    EXPECT_EQ(stored[1], -3);
    FrameLayoutRun();
    ExpectRect(Outer(child), {13, 7, 33, 27});
    EXPECT_TRUE(IFrame::FrameFromId(parent)->state.Test(FRAME_STATE_CHILD_OFFSET));
    ExpectRect(IFrame::FrameFromId(parent)->rect.m_clip, {0, 0, 400, 300});  // its own client now
}

// The offset keeps whole units past 16 bits (a long page scrolled far), stops at the ends
// of 32 bits rather than wrapping, and takes a value that is no number as 0.
TEST_F(FramePlace, ChildOffsetNeitherWrapsNorOverflows) {
    const struct {
        float in;
        int32_t stored;
    } cases[] = {
        {32767.0f, 32767},
        {32768.0f, 32768},
        {-40000.0f, -40000},
        {1.0e12f, 2147483520},
        {-1.0e12f, -2147483520},
        {std::numeric_limits<float>::infinity(), 2147483520},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        MathVec2 scroll = {c.in, 1.0f};
        FrameSetChildOffset(parent, &scroll);
        const int32_t* stored = IFrame::FrameFromId(parent)->rect.m_childOffset;
        EXPECT_EQ(stored[0], c.stored);
        EXPECT_EQ(stored[1], 1);
    }
}
