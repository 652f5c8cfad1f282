#include "Engine/Controls/CtlView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlTracker.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Frame/FrameTree.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;
constexpr int PAGE = 1;
constexpr int ON_BARS = 2;  // pushed on every scroll bar the view makes, to see its smooth scrolls

constexpr uint32_t VERTICAL = CTL_VIEW_STYLE_SCROLL_ON_RIGHT;
constexpr uint32_t BOTH = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;

void Send(uint32_t frameId, uint32_t msgId, void* p1, void* p2 = nullptr) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, p2);
}

// A view under a recording parent, with a page that wants a size the test sets and hands
// the view a recording procedure for its scroll bars. The view is laid out by sending it
// its size directly, as the layout pass would.
struct View {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t view = 0;
    MathVec2 pageSize = {100, 100};
    std::string heard;                // the parent's notifications
    std::string pageMsgs;             // control messages that reached the page
    std::vector<int32_t> smooth;      // the bars' smooth scrolls

    explicit View(uint32_t style) {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId >= FRAME_NOTIFY_EX) heard += std::to_string(n->notifyId) + " ";
        });
        h.Frames().On(PAGE, FRAME_MSG_MEASURE, [this](const FrameMsgHdr*, void* p1, void*) {
            *((const FrameMeasureMsg*)p1)->result = pageSize;
        });
        h.Frames().On(PAGE, CTL_VIEW_MSG_SCROLL_BAR_PROC,
                      [](const FrameMsgHdr*, void*, void* p2) { *(FrameProc*)p2 = CFrameHarness::Proc(ON_BARS); });
        h.Frames().On(PAGE, 0x60, [this](const FrameMsgHdr*, void* p1, void*) {
            pageMsgs += std::to_string((uintptr_t)p1) + " ";
        });
        h.Frames().On(ON_BARS, CTL_SCROLL_MSG_SMOOTH_BY, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            smooth.push_back((int32_t)(intptr_t)p1);
            FrameDefProc(hdr, p1, p2);
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        CtlViewFrameDesc page = {0, CFrameHarness::Proc(PAGE), nullptr};
        view = FrameCreate(parent, style, 0, CtlViewProc, &page, nullptr);
    }
    void Size(float w, float hgt) {
        FrameSizedMsg sized = {w, hgt, {0, 0, w, hgt}};
        Send(view, FRAME_MSG_SIZED, &sized);
    }
    uint32_t Bar(uint32_t code) const { return FrameGetChild(view, code); }
    std::string Bars() const {
        return std::string(Bar(CTL_VIEW_CHILD_VSCROLL) ? "v" : "-") + (Bar(CTL_VIEW_CHILD_HSCROLL) ? "h" : "-");
    }
};

}  // namespace

// Bars exist only while the page does not fit, with 0.1 of slack; the width a vertical bar
// takes can call for a horizontal bar, never the other way round.
TEST(CtlView, BarsAppearWhenThePageDoesNotFit) {
    struct Case {
        const char* name;
        uint32_t style;
        MathVec2 page, view;
        const char* bars;
    } cases[] = {
        {"10 high in 10.05: fits", BOTH, {100, 10}, {200, 10.05f}, "--"},
        {"10 high in 9.95: fits", BOTH, {100, 10}, {200, 9.95f}, "--"},
        {"10 high in 9.85: vertical bar", BOTH, {100, 10}, {200, 9.85f}, "v-"},
        {"vertical bar narrows the page's room", BOTH, {195, 50}, {200, 40}, "vh"},
        {"horizontal bar never calls for a vertical one", BOTH, {250, 30}, {200, 40}, "-h"},
        {"vertical scrolling only", VERTICAL, {250, 300}, {200, 40}, "v-"},
        {"always", BOTH | CTL_VIEW_STYLE_ALWAYS_SCROLL, {10, 10}, {200, 40}, "vh"},
    };
    for (const Case& c : cases) {
        View v(c.style);
        v.pageSize = c.page;
        v.Size(c.view.x, c.view.y);
        EXPECT_EQ(v.Bars(), c.bars) << c.name;
    }

    // The vertical bar pages by the room left and ranges over the page's height; once the
    // page fits again the bar goes.
    View v(BOTH);
    v.pageSize = {100, 400.5f};
    v.Size(200, 100);
    CtlViewScrollData data;
    CtlViewGetScrollData3(v.view, &data);
    EXPECT_EQ(data.pageSize, 100u);
    EXPECT_EQ(data.rangeMax, 401);
    CtlViewGetScrollData2(v.view, &data);
    EXPECT_EQ(data.pageSize, 0u) << "no horizontal bar: all zero";
    v.pageSize = {100, 90};
    v.Size(200, 100);
    EXPECT_EQ(v.Bars(), "--");
}

// A page shorter than the view hangs from the top, or sits at the bottom with the style;
// a change of the page's size is reported with the old and new values.
TEST(CtlView, PlacesThePageAndReportsItsSize) {
    struct Case {
        uint32_t style;
        float bottom, left;
    } cases[] = {
        {VERTICAL, 60, 0},
        {VERTICAL | CTL_VIEW_STYLE_PAGE_BOTTOM, 0, 0},
        {VERTICAL | CTL_VIEW_STYLE_PAGE_RIGHT, 60, 100},
    };
    for (const Case& c : cases) {
        View v(c.style);
        v.pageSize = {100, 40};
        v.Size(200, 100);
        FramePosition pos;
        FrameGetPosition(CtlViewGetPage(v.view), &pos);
        EXPECT_EQ(pos.bottom, c.bottom) << std::hex << c.style;
        EXPECT_EQ(pos.left, c.left) << std::hex << c.style;
        EXPECT_EQ(v.heard, std::to_string(CTL_VIEW_NOTIFY_CHANGED) + " ");
    }
}

// One wheel notch scrolls one step (up for a notch away from the user); two notches in one
// message still one; 60 and 60 make one on the second; a reversal drops a pending 60.
TEST(CtlView, WheelScrollsOneStepANotch) {
    View v(VERTICAL);
    v.pageSize = {100, 1000};
    v.Size(200, 100);
    ASSERT_TRUE(v.Bar(CTL_VIEW_CHILD_VSCROLL));
    auto wheel = [&](float delta) {
        FrameMouseMsg msg = {};
        msg.delta = delta;
        Send(v.view, FRAME_MSG_MOUSE_WHEEL, &msg);
    };
    wheel(120);
    wheel(240);
    wheel(-60);
    wheel(-60);
    wheel(60);
    wheel(-60);
    wheel(-60);
    EXPECT_EQ(v.smooth, (std::vector<int32_t>{-32, -32, 32, 32})) << "the reversal to -60 dropped the 60";
    EXPECT_NE(FrameGetMouseFlags(v.view) & FRAME_MOUSE_WHEEL, 0u) << "the wheel is wanted while a bar shows";
    CtlViewSetStep(v.view, 10);
    v.smooth.clear();
    wheel(-120);
    EXPECT_EQ(v.smooth, (std::vector<int32_t>{10}));
}

// The bars' steps and pages scroll by the step and by the page less a step; a position
// from the bar (drag, smooth scroll, bring into view) moves the page.
TEST(CtlView, BarsScrollThePage) {
    View v(VERTICAL);
    v.pageSize = {100, 400};
    v.Size(200, 100);
    uint32_t bar = v.Bar(CTL_VIEW_CHILD_VSCROLL);
    for (uint32_t id : {CTL_SCROLL_NOTIFY_LINE_INC, CTL_SCROLL_NOTIFY_LINE_DEC, CTL_SCROLL_NOTIFY_PAGE_INC,
                        CTL_SCROLL_NOTIFY_PAGE_DEC})
        FrameNotifyParent(bar, id, nullptr, nullptr);
    EXPECT_EQ(v.smooth, (std::vector<int32_t>{32, -32, 68, -68}));

    // A rect near the page's bottom (y up from the page's bottom at 0; the top is 400 and
    // shows first) is brought into view: the span 340..350 from the top ends the page.
    MathRect rect = {0, 50, 10, 60};
    CtlViewScrollToRect(v.view, &rect);
    CtlViewScrollData data;
    CtlViewGetScrollData3(v.view, &data);
    EXPECT_EQ(data.position, 250);
    const int32_t* offset = IFrame::FrameFromId(FrameGetChild(v.view, CTL_VIEW_CHILD_CLIP))->rect.m_childOffset;
    EXPECT_EQ(offset[1], 250) << "the page moved up by the position";
    CtlViewSetScroll(v.view, 20);
    CtlViewGetScrollData3(v.view, &data);
    EXPECT_EQ(data.position, 20);
    MathRect bad = {10, 0, 0, 10};
    EXPECT_DEATH(CtlViewScrollToRect(v.view, &bad), "MathRectIsValid");
}

// Control messages for the page sent to the view reach the page; the page's notifications
// reach the view's parent.
TEST(CtlView, PassesControlMessagesAndNotificationsThrough) {
    View v(VERTICAL);
    FrameSendMsg(v.view, 0x60, (void*)7, nullptr);
    EXPECT_EQ(v.pageMsgs, "7 ");
    FrameNotifyParent(CtlViewGetPage(v.view), 9, nullptr, nullptr);
    EXPECT_EQ(v.heard, "9 ");
    EXPECT_EQ(CtlViewGetHeader(v.view), 0u);
    EXPECT_DEATH(CtlViewShowHeader(v.view, true), "headerId");
    CtlViewSetHeader(v.view, 0, CFrameHarness::Proc(PAGE), nullptr);
    EXPECT_NE(CtlViewGetHeader(v.view), 0u);
}

// A vertical swipe over a view with a vertical bar scrolls by the touch's movement; a
// sideways swipe with no horizontal bar lets the touch go.
TEST(CtlView, SwipesScrollAlongABar) {
    // The threshold in frame units (the configuration is process-wide: put back at the end).
    CtlSwipeUnitConfig saved = *CtlGetSwipeUnitConfig();
    CtlSwipeUnitConfig units = {1.0f, 0, 0, 0, 0, 0};
    CtlSetSwipeUnitConfig(&units);
    View v(VERTICAL);
    v.pageSize = {100, 1000};
    v.Size(200, 100);
    auto touch = [&](uint32_t msgId, float x, float y) {
        FrameTouchMsg msg = {5, 0, x, y, 1, 0, 1};
        uint32_t claim = 0;
        Send(v.view, msgId, &msg, &claim);
        return claim;
    };
    EXPECT_EQ(touch(FRAME_MSG_TOUCH_DOWN, 50, 50), 1u) << "a touch on the view itself is claimed";
    touch(FRAME_MSG_TOUCH_MOVE, 50, 90);
    touch(FRAME_MSG_TOUCH_MOVE, 50, 100);
    touch(FRAME_MSG_TOUCH_UP, 50, 100);
    EXPECT_EQ(v.smooth, (std::vector<int32_t>{40, 10}));

    v.smooth.clear();
    touch(FRAME_MSG_TOUCH_DOWN, 50, 50);
    touch(FRAME_MSG_TOUCH_MOVE, 120, 52);
    touch(FRAME_MSG_TOUCH_MOVE, 150, 52);
    EXPECT_TRUE(v.smooth.empty());
    CtlSetSwipeUnitConfig(&saved);
}

// Through real layout passes: the view lays out its bar, clip container and page, and a
// scroll moves the page's rect.
TEST(CtlView, LaysOutThroughTheLayoutPass) {
    View v(VERTICAL);
    v.h.Resize(800, 600);
    v.pageSize = {100, 400};
    MathVec2 at = {10, 10}, size = {200, 100};
    FrameSetRect(v.parent, &at, &size);
    MathVec2 zero = {0, 0};
    FrameSetRect(v.view, &zero, &size);
    for (int i = 0; i < 3; ++i) v.h.Run(16);
    uint32_t bar = v.Bar(CTL_VIEW_CHILD_VSCROLL);
    ASSERT_TRUE(bar);
    MathRect barRect = IFrame::FrameFromId(bar)->rect.m_outer;
    MathRect clipRect = IFrame::FrameFromId(FrameGetChild(v.view, CTL_VIEW_CHILD_CLIP))->rect.m_outer;
    MathVec2 pageOffset, pageSize;
    FrameGetPlacement(CtlViewGetPage(v.view), &pageOffset, &pageSize, nullptr, nullptr);
    EXPECT_EQ(barRect.x1 - barRect.x0, 12.0f);
    EXPECT_EQ(barRect.x1, 210.0f) << "on the view's right edge (screen space)";
    EXPECT_EQ(barRect.y1 - barRect.y0, 100.0f);
    EXPECT_EQ(clipRect.x1 - clipRect.x0, 200.0f - 12.0f - 4.0f);
    EXPECT_EQ(pageSize.y, 400.0f);
    EXPECT_EQ(pageOffset.y, 100.0f - 400.0f) << "hanging from the top";
    CtlViewSetScroll(v.view, 50);
    for (int i = 0; i < 2; ++i) v.h.Run(16);
    FrameGetPlacement(CtlViewGetPage(v.view), &pageOffset, &pageSize, nullptr, nullptr);
    EXPECT_EQ(pageOffset.y, 100.0f - 400.0f + 50.0f);
}

// A long page (a chat log of some 2,000 lines) scrolls all the way: past 32767 units the
// page keeps following the position instead of wrapping round to the other side.
TEST(CtlView, ScrollsPastSixteenBitsWithoutWrapping) {
    View v(VERTICAL);
    v.h.Resize(800, 600);
    v.pageSize = {100, 50000};
    MathVec2 at = {10, 10}, size = {200, 100}, zero = {0, 0};
    FrameSetRect(v.parent, &at, &size);
    FrameSetRect(v.view, &zero, &size);
    for (int i = 0; i < 3; ++i) v.h.Run(16);
    for (int32_t position : {32767, 32768, 40000}) {
        SCOPED_TRACE(position);
        CtlViewSetScroll(v.view, position);
        for (int i = 0; i < 2; ++i) v.h.Run(16);
        CtlViewScrollData data;
        CtlViewGetScrollData3(v.view, &data);
        EXPECT_EQ(data.position, position);
        MathVec2 pageOffset, pageSize;
        FrameGetPlacement(CtlViewGetPage(v.view), &pageOffset, &pageSize, nullptr, nullptr);
        EXPECT_EQ(pageOffset.y, 100.0f - 50000.0f + (float)position);
        MathRect page = IFrame::FrameFromId(CtlViewGetPage(v.view))->rect.m_outer;
        EXPECT_EQ(page.y1, 10.0f + 100.0f + (float)position) << "the page's top, above the view by the position";
    }
}
