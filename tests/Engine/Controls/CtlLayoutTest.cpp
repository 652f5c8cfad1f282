#include "Engine/Controls/CtlLayout.h"

#include <gtest/gtest.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameLayoutKit.h"
#include "Engine/Frame/FramePlace.h"
#include "support/FrameHarness.h"

// Layouts over a parent "A" whose children "B" to "D" answer FRAME_MSG_MEASURE with sizes
// the test chooses; where a child went is read from its placement.

namespace {

using namespace LayoutKit;
using Ui::CLayout;

class CtlLayoutTest : public testing::Test {
protected:
    CFrameHarness h;
    uint32_t parent = 0;
    CLayout layout;
    void SetUp() override {
        FrameSetScreenMetrics(1920, 1080, 1.0f);
        parent = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        MathVec2 off = {0, 0}, size = {400, 300};
        FrameSetRect(parent, &off, &size);
        FrameLayoutRun();
        layout.SetFrame(parent);
    }
    // Arranges into {0, 0, 200, 100} and runs the layout pass that places the children.
    MathRect Arrange() {
        MathRect rect = {0, 0, 200, 100};
        layout.Arrange(&rect);
        FrameLayoutRun();
        return rect;
    }
    // A child of code `code` of class cls whose content wants `size`.
    uint32_t Child(uint32_t code, int cls, MathVec2 size) {
        h.On(cls, FRAME_MSG_MEASURE, [size](const FrameMsgHdr*, void* p1, void*) { *((FrameMeasureMsg*)p1)->result = size; });
        return FrameCreate(parent, 0, code, CFrameHarness::Proc(cls), nullptr, nullptr);
    }
};

}  // namespace

// The worked example: a column centred and hanging from the top holds A (left, top) and B
// (fill width, top), both consuming.
TEST_F(CtlLayoutTest, WorkedExampleMeasuresAndArranges) {
    uint32_t a = Child(1, 1, {50, 20}), b = Child(2, 2, {80, 30});
    CLayout::SizeNode* root = layout.BeginColumn(1, 0, 1);
    EXPECT_EQ(root->m_marginFlags, 0x112u);
    layout.AddFrame(1, 0, 0, 1);
    layout.AddFrame(2, 3, 0, 1);
    layout.End();

    MathVec2 size, none = {0, 0};
    layout.Measure(&size, &none);
    EXPECT_FLOAT_EQ(size.x, 80);
    EXPECT_FLOAT_EQ(size.y, 50);

    MathRect rect = Arrange();
    ExpectRect(InParent(a), {60, 80, 110, 100});
    ExpectRect(InParent(b), {60, 50, 140, 80});
    ExpectRect(rect, {0, 0, 200, 50});  // what the root left unused
}

// Two fraction columns of half each split a row of 200 evenly: the size offered is not
// reduced after a fraction child, so the second is half of 200, not half of 100.
TEST_F(CtlLayoutTest, FractionChildrenShareTheSameOfferedSize) {
    uint32_t left = Child(1, 1, {30, 20}), right = Child(2, 2, {30, 20});
    MathVec2 half = {0.5f, 0};
    layout.BeginRow(3, 3, 1);
    layout.BeginColumn(0, 3, 1)->SetDims(&half, CLayout::DIMS_FRACTION);
    layout.AddFrame(1, 3, 3, 0);
    layout.End();
    layout.BeginColumn(0, 3, 1)->SetDims(&half, CLayout::DIMS_FRACTION);
    layout.AddFrame(2, 3, 3, 0);
    layout.End();
    layout.End();

    Arrange();
    ExpectRect(InParent(left), {0, 0, 100, 100});
    ExpectRect(InParent(right), {100, 0, 200, 100});
}

// A label of fixed width 40 with margins 5 on both sides, then a field filling the rest:
// hidden, the label takes no space and its margins go; kept when hidden, it still does.
TEST_F(CtlLayoutTest, HiddenNodesTakeNoSpaceUnlessKept) {
    uint32_t label = Child(1, 1, {10, 10}), field = Child(2, 2, {10, 10});
    MathVec2 width = {40, 0};
    MathRect margins = {5, 0, 5, 0};
    layout.BeginRow(3, 3, 1);
    CLayout::SizeNode* node = layout.AddFrame(1, 0, 1, 1)->SetDims(&width, CLayout::DIMS_FIXED)->SetMargins(&margins);
    layout.AddFrame(2, 3, 0, 1);
    layout.End();

    struct Case {
        bool shown, keep;
        float fieldStart;
    } cases[] = {{true, false, 50}, {false, false, 0}, {false, true, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " keep " << c.keep);
        FrameShow(label, c.shown);
        node->SetKeepWhenHidden(c.keep);
        Arrange();
        EXPECT_FLOAT_EQ(InParent(field).x0, c.fieldStart);
        EXPECT_FLOAT_EQ(InParent(field).x1, 200);
        if (c.shown) ExpectRect(InParent(label), {5, 45, 45, 55});
    }
}

// A spacer moves the next child along its group's direction only: to the right in a row,
// down in a column.
TEST_F(CtlLayoutTest, SpacerActsAlongItsGroup) {
    uint32_t a = Child(1, 1, {10, 10});
    layout.BeginRow(0, 0, 1);
    layout.AddSpacer(3, 0, 0);
    layout.AddFrame(1, 0, 0, 1);
    layout.End();
    Arrange();
    ExpectRect(InParent(a), {3, 90, 13, 100});

    layout.Clear();
    layout.BeginColumn(0, 0, 1);
    layout.AddSpacer(3, 0, 0);
    layout.AddFrame(1, 0, 0, 1);
    layout.End();
    Arrange();
    ExpectRect(InParent(a), {0, 87, 10, 97});
}

// Centred on both axes means the single bit 2, whatever consume says; without nodes a
// layout measures {0, 0} even before it has a frame.
TEST_F(CtlLayoutTest, CentredNodesNeverConsumeAndEmptyLayoutsMeasureNothing) {
    EXPECT_EQ(CLayout::MakeMarginFlags(1, 1, 1), 0x2u);
    EXPECT_EQ(CLayout::MakeMarginFlags(0, 1, 1), 0x4u | 0x2u | 0x80u);
    EXPECT_EQ(CLayout::MakeMarginFlags(3, 2, 1), 0x20u | 0x1u | 0x180u);
    CLayout empty;
    MathVec2 size = {7, 7}, none = {0, 0};
    empty.Measure(&size, &none);
    EXPECT_FLOAT_EQ(size.x, 0);
    EXPECT_FLOAT_EQ(size.y, 0);
}

TEST(CtlLayoutDeath, StructuralMisuseIsFatal) {
    CLayout layout;
    EXPECT_DEATH(layout.AddFrame(1, 0, 0, 1), "m_nodes.Count\\(\\) != 0");
    EXPECT_DEATH(layout.BeginRow(4, 0, 1), "hPlace");
    EXPECT_DEATH(layout.AddSpacer(3, 3, 0), "FILL_H \\| FILL_V");
}
