/*
 * Creates the game's skinned controls on a recording harness, asks them for metrics and insets
 * through the engine's messages, and counts the models each layer holds after a draw. Tests that
 * need frames build a harness and call PlaceRoot first, then create, place and draw a frame before
 * they read its layers. The style flags are global state that outlives a frame, so a test that
 * sets the mobile bit also holds a MobileOff. Art tables are checked by direct calls that need no
 * frame.
 */
#include "Game/Ui/Controls/UiCtlSkin.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMatrix.h"
#include "Game/Ui/Controls/UiCtlDropList.h"

using namespace FrameKit;

// The skins of the engine's scroll bar, slider and list, and the separator, on the recording
// device.

namespace {

// Clears the mobile bit when the test's scope ends, also when a failed ASSERT returns early;
// otherwise later tests would run in the mobile layout. It is declared before the harness, so it
// is destroyed after it.
struct MobileOff {
    ~MobileOff() { UiCtlSetStyleFlags(0, UI_CTL_STYLE_MOBILE); }
};

}  // namespace

TEST(UiCtlStyle, SetClearAndTest) {
    MobileOff off;
    EXPECT_FALSE(UiCtlTestStyleFlags(UI_CTL_STYLE_MOBILE));
    // An empty mask asks for no bit, so the answer is true even with every flag clear.
    EXPECT_TRUE(UiCtlTestStyleFlags(0));
    UiCtlSetStyleFlags(0x3, 0);
    EXPECT_TRUE(UiCtlTestStyleFlags(0x3));
    UiCtlSetStyleFlags(0x4, 0x2);  // clears 0x2, adds 0x4, keeps 0x1
    EXPECT_TRUE(UiCtlTestStyleFlags(0x5));
    EXPECT_FALSE(UiCtlTestStyleFlags(0x2));
    // MobileOff clears only the mobile bit, so the 0x1 and 0x4 still set here have to go by hand
    // or they would reach the next test.
    UiCtlSetStyleFlags(0, 0xFFFFFFFF);
    EXPECT_FALSE(UiCtlTestStyleFlags(0x1));
}

TEST(UiCtlScroll, ArtByPartStyleAndLayout) {
    // Kinds 1 and 2 are images within a shared file, and their pressed rows lie two images further
    // on: 1 becomes 3, and 0 becomes 2. Kinds 3 and 4 pick a separate file for each direction and
    // for mobile. Kind 4 is a grid only in mobile, while kind 3 is one in both layouts.
    struct Case {
        uint32_t kind;
        bool horizontal, mobile, pressed;
        uint32_t fileId, image;
        bool grid;
    } cases[] = {
        {1, false, false, false, 134723, 1, false}, {1, false, false, true, 134723, 3, false},
        {2, false, false, false, 134723, 0, false}, {2, true, true, true, 134724, 2, false},
        {3, false, false, false, 134727, 0, true},  {3, true, false, false, 134728, 0, true},
        {3, false, true, false, 386888, 0, true},   {3, true, true, false, 386890, 0, true},
        {4, false, false, false, 134725, 0, false}, {4, true, false, false, 134726, 0, false},
        {4, false, true, false, 386884, 0, true},   {4, true, true, false, 386886, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " h" << c.horizontal << " m" << c.mobile << " p" << c.pressed);
        UiCtlScrollArt art = UiCtlScrollGetArt(c.kind, c.horizontal, c.mobile, c.pressed);
        EXPECT_EQ(art.fileId, c.fileId);
        EXPECT_EQ(art.image, c.image);
        EXPECT_EQ(art.grid, c.grid);
    }
}

// The mobile bit changes the metrics at once, but the mouse and touch flags only of bars
// created while it is set.
TEST(UiCtlScroll, MobileLayoutReachesLaterBars) {
    MobileOff off;
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t before = FrameCreate(0, 0, 0, UiCtlScrollProc, nullptr, nullptr);
    const uint32_t mouseBefore = FrameGetMouseFlags(before), touchBefore = FrameGetTouchFlags(before);
    CtlScrollMetrics m = {};
    FrameSendMsg(before, CTL_SCROLL_MSG_METRICS, nullptr, &m);
    EXPECT_EQ(m.thickness, 16.0f);
    EXPECT_EQ(m.buttonLength, 16.0f);

    UiCtlSetStyleFlags(UI_CTL_STYLE_MOBILE, 0);
    FrameSendMsg(before, CTL_SCROLL_MSG_METRICS, nullptr, &m);
    EXPECT_EQ(m.thickness, 8.0f);
    // The same bar now answers differently, so metrics are worked out at each request. The length
    // of -1 goes with the mobile bar that draws no buttons in DrawsEveryPart.
    EXPECT_EQ(m.buttonLength, -1.0f);
    EXPECT_EQ(FrameGetMouseFlags(before), mouseBefore);
    EXPECT_EQ(FrameGetTouchFlags(before), touchBefore);

    // Both bars get the same three mouse bits, so a difference between them can come only from the
    // skin pushed onto the second one.
    FrameSetMouseFlags(before, 0x7, 0);
    uint32_t after = FrameCreate(0, 0, 0, CtlScrollProc, nullptr, nullptr);
    FrameSetMouseFlags(after, 0x7, 0);
    // Pushing the skin while the mobile bit is set takes 0x5 out of the mouse flags, leaves 0x2
    // and drops all touch flags. The older bar must keep its full 0x7.
    FramePushClass(after, UiCtlScrollProc, 0);  // as a list stacks it on its bar
    EXPECT_EQ(FrameGetMouseFlags(after) & 0x5, 0u);
    EXPECT_EQ(FrameGetMouseFlags(after) & 0x2, 0x2u);
    EXPECT_EQ(FrameGetTouchFlags(after), 0u);
    EXPECT_EQ(FrameGetMouseFlags(before) & 0x7, 0x7u);
    FrameDestroy(after);
    FrameDestroy(before);
}

// Every part the bar asks for is drawn by the skin, one model each.
TEST(UiCtlScroll, DrawsEveryPart) {
    MobileOff off;
    CFrameDriverHarness h;
    PlaceRoot();
    for (bool mobile : {false, true}) {
        SCOPED_TRACE(mobile);
        // The mobile pass names the bit both to set and to clear. It ends up set, so the set must
        // win over the clear.
        UiCtlSetStyleFlags(mobile ? UI_CTL_STYLE_MOBILE : 0, UI_CTL_STYLE_MOBILE);
        uint32_t bar = FrameCreate(0, 0, 0, UiCtlScrollProc, nullptr, nullptr);
        Place(bar, {0, 0, 16, 200});
        CtlScrollSetRange(bar, 0, 10);
        CtlScrollSetSize(bar, 2);
        FrameLayoutRun();
        Draw(0.016f);
        EXPECT_EQ(Layer(bar, 5).Count(), 1u);                // the thumb
        EXPECT_EQ(Layer(bar, 4).Count(), mobile ? 1u : 3u);  // the track, and the buttons unless mobile
        FrameDestroy(bar);
    }
}

TEST(UiCtlSlider, MetricsAndRedrawOnEnable) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t slider = FrameCreate(0, 0, 0, UiCtlSliderProc, nullptr, nullptr);
    CtlSliderMetrics m = {};
    // The slider's metrics message fills its first pointer, while the scroll bar and the list fill
    // their second. Swapping them would leave the struct at zero.
    FrameSendMsg(slider, CTL_SLIDER_MSG_METRICS, &m, nullptr);
    EXPECT_EQ(m.trackThickness, 16.0f);
    EXPECT_EQ(m.thumbHeight, 32.0f);
    EXPECT_EQ(m.thumbWidth, 32.0f);
    Place(slider, {0, 0, 200, 32});
    CtlSliderSetRange(slider, 0, 10);
    Draw(0.016f);
    // This has to stop the test on a wrong count, because the next line indexes the layer.
    ASSERT_EQ(Layer(slider, 5).Count(), 1u);
    HGrModel thumb = Layer(slider, 5)[0];
    FrameEnable(slider, false);
    Draw(0.016f);
    ASSERT_EQ(Layer(slider, 5).Count(), 1u);
    EXPECT_NE(Layer(slider, 5)[0], thumb) << "the disabled art is drawn at once";
    FrameDestroy(slider);
}

TEST(UiCtlSeparator, ThicknessAndInsets) {
    // Sizes are in pixels and are scaled by px below. The alternative style changes neither
    // thickness nor insets, and the wide style has no insets in either direction.
    struct Case {
        uint32_t style;
        float thicknessPx;
        MathRect insetsPx;  // {left, bottom, right, top}
    } cases[] = {
        {0, 1, {0, 4, 0, 3}},
        {UI_CTL_SEPARATOR_ALT, 1, {0, 4, 0, 3}},
        {UI_CTL_SEPARATOR_VERTICAL, 1, {3, 0, 3, 0}},
        {UI_CTL_SEPARATOR_WIDE, 12, {0, 0, 0, 0}},
        {UI_CTL_SEPARATOR_WIDE | UI_CTL_SEPARATOR_VERTICAL, 12, {0, 0, 0, 0}},
    };
    CFrameDriverHarness h;
    PlaceRoot();
    const float px = FrameGetPixelUnit();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        uint32_t line = FrameCreate(0, c.style, 0, UiCtlSeparatorProc, nullptr, nullptr);
        EXPECT_EQ(FrameGetMouseFlags(line), 0u);
        MathRect insets;
        FrameGetInsets(&insets, line);
        EXPECT_FLOAT_EQ(insets.x0, c.insetsPx.x0 * px);
        EXPECT_FLOAT_EQ(insets.y0, c.insetsPx.y0 * px);
        EXPECT_FLOAT_EQ(insets.x1, c.insetsPx.x1 * px);
        EXPECT_FLOAT_EQ(insets.y1, c.insetsPx.y1 * px);
        MathVec2 max = {500, 500}, size;
        FrameGetDesiredSize(&size, line, &max);
        // The desired size includes the insets, so they are taken off to leave the bare thickness.
        // A plain lying line asks for 8 pixels of height, and 8 less 4 and 3 gives 1. An upright
        // one is measured along x, where 7 less 3 and 3 gives 1.
        const float across =
            (c.style & UI_CTL_SEPARATOR_VERTICAL) ? size.x - insets.x0 - insets.x1 : size.y - insets.y0 - insets.y1;
        EXPECT_FLOAT_EQ(across, c.thicknessPx * px);
        Place(line, {0, 0, 100, 20});
        Draw(0.016f);
        EXPECT_EQ(Layer(line, 0).Count(), 1u);
        FrameDestroy(line);
    }
}

TEST(UiCtlListSkin, GameScrollBarAndBorders) {
    CFrameDriverHarness h;
    PlaceRoot();
    const float widths[] = {100.0f};
    CtlListCreate create = {1, widths, nullptr};
    uint32_t list = FrameCreate(0, 0, 0, UiCtlListSkinProc, &create, nullptr);
    CtlListMetrics m = {};
    FrameSendMsg(list, CTL_LIST_MSG_METRICS, nullptr, &m);
    // The metrics name the class that goes on the list's bar; MobileLayoutReachesLaterBars stacks
    // the same class by hand.
    EXPECT_EQ(m.scrollProc, UiCtlScrollProc);
    EXPECT_EQ(m.leftBorder, 4.0f);
    EXPECT_EQ(m.bottomBorder, 2.0f);
    EXPECT_EQ(m.rightBorder, 4.0f);
    EXPECT_EQ(m.topBorder, 2.0f);
    EXPECT_EQ(m.rowGap, 2.0f);
    EXPECT_EQ(m.columnGap, 2.0f);
    FrameDestroy(list);
}

// The view names the game's scroll bar for its bars, and takes the inner bars of the mobile
// layout when created under it.
TEST(UiCtlView, GameScrollBarsAndMobileBase) {
    MobileOff off;
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t view = FrameCreate(0, 0, 0, UiCtlViewProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(view, CtlViewProc));
    // Starting from null makes an unanswered message fail the comparison below.
    FrameProc proc = nullptr;
    FrameSendMsg(view, CTL_VIEW_MSG_SCROLL_BAR_PROC, nullptr, &proc);
    EXPECT_EQ(proc, UiCtlScrollProc);
    EXPECT_EQ(IFrame::FrameFromId(view)->msg.m_classes[0].flags & 1u, 0u);  // the engine view, bars outside
    FrameDestroy(view);
    UiCtlSetStyleFlags(UI_CTL_STYLE_MOBILE, 0);
    // A new view is needed because the choice between inner and outer bars is made at creation.
    view = FrameCreate(0, 0, 0, UiCtlViewProc, nullptr, nullptr);
    EXPECT_EQ(IFrame::FrameFromId(view)->msg.m_classes[0].flags & 1u, 1u);
    FrameDestroy(view);
}

// A vertical line is the lying line stood upright: its model, through its transform, fills
// the tall client rect.
TEST(UiCtlSeparator, VerticalLineStandsUpright) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (uint32_t style : {UI_CTL_SEPARATOR_VERTICAL, UI_CTL_SEPARATOR_VERTICAL | UI_CTL_SEPARATOR_ALT}) {
        SCOPED_TRACE(style);
        uint32_t line = FrameCreate(0, style, 0, UiCtlSeparatorProc, nullptr, nullptr);
        Place(line, {0, 0, 20, 100});
        Draw(0.016f);
        ASSERT_EQ(Layer(line, 0).Count(), 1u);
        const float clientW = 20, clientH = 100;  // Place sets the client rect itself
        HGrModel model = Layer(line, 0)[0];
        // Vertices are stored in model space, so the combined matrix is needed to compare them
        // with the client rect.
        const GrMatrix* world = IGrModelGetCombinedMatrix(IGrModelFromHandle(model), 0);
        // The bounds start inside out, so the first vertex sets all four sides.
        MathRect got = {1e9f, 1e9f, -1e9f, -1e9f};
        float u0 = 1e9f, u1 = -1e9f;
        // Pairs each vertex's height with its u, because the middle of the u range is known only
        // once all vertices are read. Then a vertex below 50, half of the height of 100, must lie
        // in the lower half of u, and one above it in the upper half. This catches art stretched
        // over the tall rect without being turned.
        std::vector<std::pair<float, float>> yu;
        for (const Vertex& v : Vertices(model)) {
            MathVec3 p = {v.x, v.y, v.z}, out;
            GrMatrixTransformPoint(world, &out, &p);
            got = {std::min(got.x0, out.x), std::min(got.y0, out.y), std::max(got.x1, out.x), std::max(got.y1, out.y)};
            u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
            yu.push_back({out.y, v.u});
        }
        // The art's length (u) runs along the height.
        for (const auto& [y, u] : yu) EXPECT_EQ(y < clientH / 2, u < (u0 + u1) / 2) << y << " " << u;
        EXPECT_NEAR(got.x0, 0.0f, 0.01f);
        EXPECT_NEAR(got.x1, clientW, 0.01f);
        EXPECT_NEAR(got.y0, 0.0f, 0.01f);
        EXPECT_NEAR(got.y1, clientH, 0.01f);
        FrameDestroy(line);
    }
}

TEST(UiCtlDropList, BoxArtInsetsAndPopupSkin) {
    // An open box uses 134715 whether enabled or not; only a closed one has separate art for the
    // disabled state.
    struct Case {
        bool open, enabled;
        uint32_t art;
    } cases[] = {{false, true, 134713}, {true, true, 134715}, {false, false, 300838}, {true, false, 134715}};
    for (const Case& c : cases) EXPECT_EQ(UiCtlDropListGetArt(c.open, c.enabled), c.art) << c.open << c.enabled;

    CFrameDriverHarness h;
    PlaceRoot();
    // Two items, each ended by a null. The literal's own closing null then leaves an empty string
    // after the last item.
    CtlDropListCreate create = {u"One\0Two\0"};
    uint32_t drop = FrameCreate(0, 0, 0, UiCtlDropListProc, &create, nullptr);
    EXPECT_TRUE(FrameHasClass(drop, CtlDropListProc));
    MathRect insets;
    FrameGetInsets(&insets, drop);
    EXPECT_EQ(insets.x0, 14.0f);
    EXPECT_EQ(insets.y0, 9.0f);
    EXPECT_EQ(insets.x1, 36.0f);
    EXPECT_EQ(insets.y1, 11.0f);
    Place(drop, {10, 10, 210, 42});
    Draw(0.016f);
    EXPECT_EQ(Layer(drop, 0).Count(), 1u);  // the box art, no glow without the pointer

    CtlDropListOpen(drop);
    uint32_t popup = FrameGetChild(drop, CTL_LIST);
    // A missing popup would give id 0, which the calls below must not be handed.
    ASSERT_NE(popup, 0u);
    // Both classes sit on the one popup frame: the list skin and the drop list's own item class.
    EXPECT_TRUE(FrameHasClass(popup, UiCtlDropItemProc));
    EXPECT_TRUE(FrameHasClass(popup, UiCtlListSkinProc));
    FrameGetInsets(&insets, popup);
    EXPECT_EQ(insets.x0, 4.0f);
    EXPECT_EQ(insets.y0, 4.0f);
    EXPECT_EQ(insets.x1, 4.0f);
    EXPECT_EQ(insets.y1, 2.0f);
    FrameDestroy(drop);
}
