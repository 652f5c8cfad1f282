#include "Engine/Controls/CtlPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameLayoutKit.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

using namespace FrameKit;

// A page control 200 x 100 under a recording parent "A". Class "B" sits on the control and
// answers its metrics (the defaults, with class "C" stacked on every tab); "C" answers a
// tab's measure with a width the test chooses; pages are of class "D".

namespace {

constexpr int PARENT = 0, ON_CONTROL = 1, ON_TAB = 2, PAGE = 3;

struct Pages {
    uint32_t parent = 0, control = 0;
    std::vector<float> tabWidths;
    std::vector<std::string> heard;  // the parent's notifications
    // Last, so that it goes first: the frames it destroys still notify into the above.
    CFrameDriverHarness h;

    explicit Pages(uint32_t style) {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) heard.push_back("selected " + std::to_string((intptr_t)n->p1));
            if (n->notifyId == CTL_PAGE_NOTIFY_PAGE) {
                const CtlPageNotifyMsg* m = (const CtlPageNotifyMsg*)n->p1;
                heard.push_back("page " + std::to_string(m->pageCode) + " " + std::to_string(m->notifyId));
            }
        });
        h.Frames().On(ON_CONTROL, CTL_PAGE_MSG_METRICS, [](const FrameMsgHdr*, void*, void* p2) {
            *(CtlPageMetrics*)p2 = {nullptr, CFrameHarness::Proc(ON_TAB), 0.0f, 1.0f, 0.0f, 20.0f, 0.0f};
        });
        h.Frames().On(ON_TAB, FRAME_MSG_MEASURE, [this](const FrameMsgHdr* hdr, void* p1, void*) {
            int32_t page = ~(int32_t)FrameGetChildCode(hdr->frameId);
            float w = page < (int32_t)tabWidths.size() ? tabWidths[page] : 40.0f;
            *((FrameMeasureMsg*)p1)->result = {w, 20.0f};
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        control = FrameCreate(parent, style, 0, CtlPageProc, nullptr, nullptr);
        FramePushClass(control, CFrameHarness::Proc(ON_CONTROL), 0);
        MathVec2 off = {0, 0}, size = {200, 100};
        FrameSetRect(control, &off, &size);
    }
    uint32_t Add(int32_t code) {
        CtlPageItem item = {nullptr, 0, code, CFrameHarness::Proc(PAGE), nullptr};
        return CtlPageAddPage(control, &item);
    }
    uint32_t Tab(int32_t code) { return FrameGetChild(control, (uint32_t)~code); }
    void Layout() {
        FrameLayoutRun();
        FrameLayoutRun();
    }
};

}  // namespace

// Tabs of 100, 60, 60, 60 with gap 1 in 200: the cap falls to 100, then 60, then to the
// even share 50 (the gaps are not taken off the share, so the row takes 204).
TEST(CtlPage, TabsShrinkWidestFirstToAnEvenShare) {
    Pages p(0);
    p.tabWidths = {100, 60, 60, 60};
    for (int32_t code = 0; code < 4; ++code) p.Add(code);
    p.Layout();
    for (int32_t code = 0; code < 4; ++code) {
        SCOPED_TRACE(code);
        MathRect r = LayoutKit::InParent(p.Tab(code));
        EXPECT_FLOAT_EQ(r.x0, 51.0f * code);
        EXPECT_FLOAT_EQ(r.x1 - r.x0, 50);
        EXPECT_FLOAT_EQ(r.y0, 80);
    }
    LayoutKit::ExpectRect(LayoutKit::InParent(CtlPageGetPageFrame(p.control, 2)), {0, 0, 200, 80});

    // Room for all: each keeps its desired width (the button's insets included).
    p.tabWidths = {30, 20, 20, 20};
    for (int32_t code = 0; code < 4; ++code) FrameRequestLayout(p.Tab(code));
    p.Layout();
    float x = 0;
    for (int32_t code = 0; code < 4; ++code) {
        SCOPED_TRACE(code);
        MathVec2 desired, unbounded = {0, 0};
        FrameGetDesiredSize(&desired, p.Tab(code), &unbounded);
        EXPECT_LT(desired.x, 50);
        MathRect r = LayoutKit::InParent(p.Tab(code));
        EXPECT_FLOAT_EQ(r.x0, x);
        EXPECT_FLOAT_EQ(r.x1 - r.x0, desired.x);
        x = r.x1 + 1;
    }
}

// Single-page mode: one page shows no tab and fills the control; a second page shows both
// tabs and the tab row comes back.
TEST(CtlPage, SingleTabModeHidesTheOnlyTab) {
    Pages p(CTL_PAGE_STYLE_SINGLE_TAB);
    uint32_t first = p.Add(0);
    p.Layout();
    EXPECT_FALSE(FrameIsShown(p.Tab(0)));
    EXPECT_TRUE(FrameIsShown(first));
    LayoutKit::ExpectRect(LayoutKit::InParent(first), {0, 0, 200, 100});

    p.Add(1);
    p.Layout();
    EXPECT_TRUE(FrameIsShown(p.Tab(0)));
    EXPECT_TRUE(FrameIsShown(p.Tab(1)));
    LayoutKit::ExpectRect(LayoutKit::InParent(first), {0, 0, 200, 80});
}

// A tab click selects its page and says so; selecting the selected page again says
// nothing; a page's notifications reach the parent wrapped; disabling a tab keeps the
// selection.
TEST(CtlPage, SelectionAndPageNotifications) {
    Pages p(0);
    uint32_t page0 = p.Add(0), page1 = p.Add(1);
    EXPECT_EQ(CtlPageGetSelected(p.control), 0);
    EXPECT_TRUE(FrameIsShown(page0));
    EXPECT_FALSE(FrameIsShown(page1));
    p.heard.clear();

    FrameSendMsg(p.Tab(1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CtlPageGetSelected(p.control), 1);
    EXPECT_FALSE(FrameIsShown(page0));
    EXPECT_TRUE(FrameIsShown(page1));
    FrameSendMsg(p.control, CTL_PAGE_MSG_SELECT, (void*)(intptr_t)1, nullptr);
    FrameRequestLayout(page1);
    FrameSendMsg(p.control, CTL_PAGE_MSG_DISABLE_TAB, (void*)(intptr_t)1, nullptr);
    EXPECT_FALSE(CtlPageIsPageEnabled(p.control, 1));
    EXPECT_EQ(CtlPageGetSelected(p.control), 1);
    std::vector<std::string> want = {"selected 1", "page 1 " + std::to_string(FRAME_NOTIFY_LAYOUT_REQUEST)};
    EXPECT_EQ(p.heard, want);
    EXPECT_EQ(CtlPageGetPageCode(p.control, ~1), 1);
}
