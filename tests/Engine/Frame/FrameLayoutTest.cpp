#include "Engine/Frame/FrameLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayoutSolver.h"
#include "Engine/Frame/FramePlace.h"
#include "FrameLayoutKit.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"

// The layout pass and the item solver on a 1920 x 1080 screen of unit 1.

namespace {

using namespace LayoutKit;

void Place(uint32_t id, MathVec2 off, MathVec2 size) { FrameSetRect(id, &off, &size); }

class FrameLayout : public testing::Test {
protected:
    CFrameHarness h;
    void SetUp() override { FrameSetScreenMetrics(1920, 1080, 1.0f); }
    void TearDown() override {
        FrameFontReleaseAll();
        FrameFontResetRegistry();
    }
    uint32_t Make(uint32_t parent, int cls, uint32_t code = 0, uint32_t style = 0) {
        return FrameCreate(parent, style, code, CFrameHarness::Proc(cls), nullptr, nullptr);
    }
    void Measures(int cls, MathVec2 size) {
        h.On(cls, FRAME_MSG_MEASURE, [size](const FrameMsgHdr*, void* p1, void*) {
            *((FrameMeasureMsg*)p1)->result = size;
        });
    }
    // Text style 0 then has a line height of 16: the gap between layout items.
    static void SixteenUnitGap() {
        FrameFontRegister(0, 0, 0, 0, {8, 16}, 0, nullptr, nullptr, 0);
        ASSERT_FLOAT_EQ(FrameTextStyleGetHeight(0), 16);
    }
};

}  // namespace

TEST_F(FrameLayout, PlacesParentsBeforeChildrenAndTellsThem) {
    uint32_t parent = Make(0, 0), child = Make(parent, 1);
    Place(parent, {100, 50}, {400, 300});
    Place(child, {10, 20}, {30, 40});
    h.On(0, FRAME_MSG_GET_INSETS, [](const FrameMsgHdr*, void*, void* p2) {
        float* insets = (float*)p2;
        insets[0] = 5, insets[1] = 5, insets[2] = 5, insets[3] = 15;
    });
    std::vector<FrameSizedMsg> sized;
    std::vector<FramePlacedMsg> placed;
    h.On(0, FRAME_MSG_SIZED, [&](const FrameMsgHdr*, void* p1, void*) { sized.push_back(*(FrameSizedMsg*)p1); });
    h.On(1, FRAME_MSG_PLACED, [&](const FrameMsgHdr*, void* p1, void*) { placed.push_back(*(FramePlacedMsg*)p1); });
    h.LogOnly({FRAME_MSG_SIZED, FRAME_MSG_PLACED});
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_SIZED\nA 2 FRAME_MSG_PLACED\nB 3 FRAME_MSG_SIZED\nB 3 FRAME_MSG_PLACED\n");
    ExpectRect(Outer(parent), {100, 50, 500, 350});
    ExpectRect(IFrame::FrameFromId(parent)->rect.m_client, {105, 55, 495, 335});
    ExpectRect(Outer(child), {115, 75, 145, 115});
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_FLOAT_EQ(sized[0].clientW, 390);
    EXPECT_FLOAT_EQ(sized[0].clientH, 280);
    ExpectRect(sized[0].outer, {-5, -5, 395, 295});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].x, 10);
    EXPECT_FLOAT_EQ(placed[0].outerW, 30);
    EXPECT_FLOAT_EQ(placed[0].parentClientH, 280);

    // Nothing changed: no message at all; a move by less than 0.1 is no change either.
    Place(child, {10.05f, 20}, {30, 40});
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "");
    // FrameInvalidateLayout sends the size message even so.
    FrameInvalidateLayout(parent);
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_SIZED\n");
}

// A child queued before its parent's first pass is dropped, and comes back when the parent's
// pass queues its children.
TEST_F(FrameLayout, ChildWaitsForItsParentsFirstPass) {
    uint32_t parent = Make(0, 0), child = Make(parent, 1);
    Place(child, {10, 10}, {20, 20});
    Place(parent, {100, 100}, {200, 200});  // now behind the child in the queue
    h.LogOnly({FRAME_MSG_PLACED});
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_PLACED\nB 3 FRAME_MSG_PLACED\n");
    ExpectRect(Outer(child), {110, 110, 130, 130});
    EXPECT_TRUE(IFrame::FrameFromId(child)->state.Test(FRAME_STATE_LAID_OUT));
}

// A child queued ahead of its parent goes in behind it: the parent's layout sizes it again,
// and laying it out first would lay out its subtree twice, once at a size that does not last.
TEST_F(FrameLayout, ChildQueuedAheadOfItsParentIsLaidOutOnceAfterIt) {
    uint32_t parent = Make(0, 0), child = Make(parent, 1), grandchild = Make(child, 2);
    Place(parent, {0, 0}, {400, 300});
    Place(child, {0, 0}, {100, 100});
    Place(grandchild, {10, 10}, {20, 20});
    h.On(0, FRAME_MSG_SIZED, [&](const FrameMsgHdr*, void* p1, void*) {
        Place(child, {0, 0}, {((const FrameSizedMsg*)p1)->clientW / 2, 100});
    });
    std::vector<float> childWidths;
    h.On(1, FRAME_MSG_SIZED, [&](const FrameMsgHdr*, void* p1, void*) {
        childWidths.push_back(((const FrameSizedMsg*)p1)->clientW);
    });
    FrameLayoutRun();
    ASSERT_EQ(childWidths, std::vector<float>{200});

    h.LogOnly({FRAME_MSG_SIZED});
    FrameInvalidateLayout(child);       // queued first,
    Place(parent, {0, 0}, {600, 300});  // then the parent that resizes it
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_SIZED\nB 3 FRAME_MSG_SIZED\n");
    EXPECT_EQ(childWidths, (std::vector<float>{200, 300}));
    ExpectRect(Outer(child), {0, 0, 300, 100});
    ExpectRect(Outer(grandchild), {10, 10, 30, 30});
}

// A parent that used up its visits waits for the next pass; its queued child does not wait
// with it.
TEST_F(FrameLayout, ChildOfAParentPutOffToTheNextPassIsStillLaidOut) {
    uint32_t restless = Make(0, 0), child = Make(restless, 1);
    Place(restless, {0, 0}, {100, 100});
    FrameLayoutRun();
    h.On(0, FRAME_MSG_SIZED, [&](const FrameMsgHdr* hdr, void*, void*) { FrameInvalidateLayout(hdr->frameId); });
    CLogCapture log;
    FrameInvalidateLayout(restless);
    Place(child, {5, 5}, {10, 10});
    FrameLayoutRun();
    ExpectRect(Outer(child), {5, 5, 15, 15});
    EXPECT_TRUE(IFrame::FrameFromId(child)->state.Test(FRAME_STATE_LAID_OUT));
}

TEST_F(FrameLayout, PopupsArePushedBackOntoTheScreen) {
    struct {
        MathVec2 off, size;
        MathRect want;
    } const cases[] = {
        {{-30, 100}, {100, 50}, {0, 100, 100, 150}},
        {{-10, 0}, {2000, 50}, {0, 0, 1920, 50}},  // wider than the screen: cut after the shift
        {{1900, 1060}, {100, 50}, {1820, 1030, 1920, 1080}},
    };
    for (const auto& c : cases) {
        uint32_t popup = Make(0, 0, 0, FRAME_STYLE_POPUP);
        Place(popup, c.off, c.size);
        FrameLayoutRun();
        ExpectRect(Outer(popup), c.want);
        FrameDestroy(popup);
    }
}

// Where a frame's outer rect comes from besides its distances.
TEST_F(FrameLayout, OuterRectRules) {
    uint32_t parent = Make(0, 0);
    Place(parent, {100, 100}, {400, 300});
    FrameLayoutRun();  // the distances below are taken from the parent's size now
    Measures(1, {40, 12});
    // Anchored to the top with no height of its own: measured, and hanging down from there.
    uint32_t hanging = Make(parent, 1);
    MathVec2 off = {10, 250}, size = {50, 0};
    FrameSetRectAnchored(hanging, &off, &size, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    // FRAME_STYLE_FILL takes the parent's whole client area, whatever its position.
    uint32_t fill = Make(parent, 2, 0, FRAME_STYLE_FILL);
    Place(fill, {5, 5}, {10, 10});
    // A modal popup is centred on the screen.
    uint32_t modal = Make(parent, 3, 0, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP);
    Place(modal, {0, 0}, {100, 50});
    // Entirely outside the parent's clip (the screen): clipped, which counts as invisible.
    uint32_t outside = Make(parent, 4);
    Place(outside, {1900, 0}, {10, 10});
    FrameLayoutRun();
    ExpectRect(InParent(hanging), {10, 238, 60, 250});
    ExpectRect(Outer(fill), {100, 100, 500, 400});
    ExpectRect(Outer(modal), {910, 515, 1010, 565});
    EXPECT_FALSE(FrameIsVisible(outside));
    EXPECT_TRUE(FrameIsVisible(hanging));
    // Brought back inside, it is visible again.
    Place(outside, {300, 0}, {10, 10});
    FrameLayoutRun();
    EXPECT_TRUE(FrameIsVisible(outside));
}

TEST_F(FrameLayout, FrameDestroyedWhenSizedGetsNoPlacementAndNoSolver) {
    uint32_t parent = Make(0, 0), child = Make(parent, 1, 7);
    FrameAddLayoutItem(parent, 7, 0, -1);
    Place(parent, {0, 0}, {200, 200});
    h.On(0, FRAME_MSG_SIZED, [](const FrameMsgHdr* hdr, void*, void*) { FrameDestroy(hdr->frameId); });
    h.LogOnly({FRAME_MSG_PLACED, FRAME_MSG_MEASURE});
    FrameLayoutRun();
    EXPECT_FALSE(FrameIsValid(parent));
    EXPECT_FALSE(FrameIsValid(child));
    EXPECT_EQ(h.Take(), "");
}

// The mend: a frame that asks for its size message again from every size message
// would keep the pass from ending. After a bounded number of visits it waits for the next
// pass, and says so; the rest of the queue is laid out.
TEST_F(FrameLayout, SelfInvalidationWaitsForTheNextPassAndIsLogged) {
    uint32_t restless = Make(0, 0), calm = Make(0, 1);
    Place(restless, {0, 0}, {100, 100});
    Place(calm, {200, 0}, {100, 100});
    int sizedCount = 0;
    h.On(0, FRAME_MSG_SIZED, [&](const FrameMsgHdr* hdr, void*, void*) {
        ++sizedCount;
        FrameInvalidateLayout(hdr->frameId);
    });
    CLogCapture log;
    FrameLayoutRun();
    EXPECT_EQ(sizedCount, 32);
    std::string line = "Frame: Cyclical layout invalidation detected (frame:" + std::to_string(restless) + ")";
    EXPECT_TRUE(log.Contains(line));
    EXPECT_EQ(log.Take().size(), 1u);
    ExpectRect(Outer(calm), {200, 0, 300, 100});
    // The next pass takes it up again, no sooner.
    FrameLayoutRun();
    EXPECT_EQ(sizedCount, 64);
    EXPECT_TRUE(log.Contains(line));
    // Once it calms down it is laid out like any other.
    h.On(0, FRAME_MSG_SIZED, [&](const FrameMsgHdr*, void*, void*) { ++sizedCount; });
    FrameLayoutRun();
    EXPECT_EQ(sizedCount, 65);
    FrameLayoutRun();
    EXPECT_EQ(sizedCount, 65);
}

TEST_F(FrameLayout, InvalidatingTheTreeLaysEverythingOutAgain) {
    uint32_t parent = Make(0, 0), child = Make(parent, 1);
    Place(parent, {10, 10}, {100, 100});
    Place(child, {5, 5}, {10, 10});
    FrameLayoutRun();
    h.LogOnly({FRAME_MSG_PLACED, FRAME_MSG_SIZED});
    FrameInvalidateTree();
    ExpectRect(Outer(child), {0, 0, 0, 0});
    EXPECT_FALSE(IFrame::FrameFromId(child)->state.Test(FRAME_STATE_LAID_OUT));
    FrameLayoutRun();
    EXPECT_EQ(h.Take(),
              "A 2 FRAME_MSG_SIZED\nA 2 FRAME_MSG_PLACED\nB 3 FRAME_MSG_SIZED\nB 3 FRAME_MSG_PLACED\n");
    ExpectRect(Outer(child), {15, 15, 25, 25});
}

// The solver's first item fills the area, centred; a second one to its right keeps the gap
// of text style 0 and takes its vertical place from the first one's region.
TEST_F(FrameLayout, SecondItemGoesRightOfTheFirstWithTheGap) {
    SixteenUnitGap();
    uint32_t owner = Make(0, 0);
    uint32_t first = Make(owner, 1, 1), second = Make(owner, 2, 2);
    Measures(1, {100, 20});
    Measures(2, {50, 20});
    Place(owner, {0, 0}, {400, 300});
    FrameAddLayoutItem(owner, 1, 0, -1);
    FrameAddLayoutItem(owner, 2, FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_GAP, -1);
    FrameLayoutRun();
    ExpectRect(InParent(first), {150, 140, 250, 160});
    ExpectRect(InParent(second), {266, 140, 316, 160});
    // Measured children send their size requests to the owner.
    EXPECT_EQ(FrameTestStyles(second, 0x300), 0x300u);
    h.LogOnly({FRAME_MSG_SIZED});
    FrameRequestLayout(second);
    FrameLayoutRun();
    EXPECT_EQ(h.Take(), "A 2 FRAME_MSG_SIZED\n");
}

// Alignment, sibling edges, filling and clamping into the client area.
TEST_F(FrameLayout, ItemsAlignAgainstSiblingsAndTheArea) {
    uint32_t owner = Make(0, 0);
    uint32_t ids[5] = {};
    for (uint32_t code = 1; code <= 4; ++code) ids[code] = Make(owner, (int)code, code);
    for (int cls = 1; cls <= 4; ++cls) Measures(cls, {40, 10});
    Place(owner, {0, 0}, {400, 300});
    FrameAddLayoutItem(owner, 1, FRAME_LAYOUT_ALIGN_LEFT | FRAME_LAYOUT_ALIGN_TOP, -1);  // the top-left corner
    FrameAddLayoutItem(owner, 2, FRAME_LAYOUT_BELOW | FRAME_LAYOUT_ALIGN_LEFT, 1);       // under it, flush left
    FrameAddLayoutItem(owner, 3, FRAME_LAYOUT_AREA | FRAME_LAYOUT_ALIGN_RIGHT | FRAME_LAYOUT_ALIGN_BOTTOM |
                                     FRAME_LAYOUT_FILL_HEIGHT, -1);                       // right edge, full height
    FrameAddLayoutItem(owner, 4, FRAME_LAYOUT_LEFT_OF | FRAME_LAYOUT_MATCH_SIBLING, 3);  // beside it, as high
    FrameLayoutRun();
    ExpectRect(InParent(ids[1]), {0, 290, 40, 300});
    ExpectRect(InParent(ids[2]), {0, 280, 40, 290});
    ExpectRect(InParent(ids[3]), {360, 0, 400, 300});
    ExpectRect(InParent(ids[4]), {320, 0, 360, 300});
}

// What the items need: a centred child of 100 x 20 needs exactly its size; a left and a
// right one in one row need both widths and one gap.
TEST_F(FrameLayout, ContentSizeAddsUpTheRegions) {
    SixteenUnitGap();
    uint32_t owner = Make(0, 0), a = Make(owner, 1, 1);
    Measures(1, {100, 20});
    FrameAddLayoutItem(owner, 1, 0, -1);
    MathVec2 out, avail = {300, 300};
    FrameGetDesiredSize(&out, owner, &avail);
    EXPECT_FLOAT_EQ(out.x, 100);
    EXPECT_FLOAT_EQ(out.y, 20);

    uint32_t row = Make(0, 0), left = Make(row, 1, 1), right = Make(row, 2, 2);
    Measures(2, {50, 10});
    FrameAddLayoutItem(row, 1, FRAME_LAYOUT_ALIGN_LEFT, -1);
    FrameAddLayoutItem(row, 2, FRAME_LAYOUT_AREA | FRAME_LAYOUT_ALIGN_RIGHT | FRAME_LAYOUT_RIGHT_OF, -1);
    FrameGetDesiredSize(&out, row, &avail);
    EXPECT_FLOAT_EQ(out.x, 100 + 16 + 50);
    EXPECT_FLOAT_EQ(out.y, 20);
    // A frame sized by its items gets that size in the pass.
    FrameLayoutRun();
    MathVec2 size;
    FrameGetPlacement(row, nullptr, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.x, 166);
    EXPECT_FLOAT_EQ(size.y, 20);
    ExpectRect(InParent(left), {0, 0, 100, 20});
    ExpectRect(InParent(right), {116, 5, 166, 15});
    (void)a;
}

// Hidden children take no space when the item says so; popups are left out of measuring.
TEST_F(FrameLayout, CollapsedAndPopupChildrenTakeNoSpace) {
    SixteenUnitGap();
    uint32_t owner = Make(0, 0), shown = Make(owner, 1, 1), hidden = Make(owner, 2, 2, FRAME_STYLE_HIDDEN);
    Make(owner, 3, 3, FRAME_STYLE_POPUP);
    for (int cls = 1; cls <= 3; ++cls) Measures(cls, {100, 20});
    FrameAddLayoutItem(owner, 1, FRAME_LAYOUT_ALIGN_LEFT, -1);
    FrameAddLayoutItem(owner, 2, FRAME_LAYOUT_AREA | FRAME_LAYOUT_ALIGN_RIGHT | FRAME_LAYOUT_COLLAPSE_HIDDEN, -1);
    FrameAddLayoutItem(owner, 3, FRAME_LAYOUT_AREA | FRAME_LAYOUT_ALIGN_TOP, -1);
    MathVec2 out, avail = {300, 300};
    FrameGetDesiredSize(&out, owner, &avail);
    EXPECT_FLOAT_EQ(out.x, 100);
    EXPECT_FLOAT_EQ(out.y, 20);
    (void)shown;
    (void)hidden;
}
