/*
 * Drives the hint panel, the shy text, the flat, expand and plus buttons and the group heading by
 * messages, and reads back what they leave behind: art ids, insets, opacity, sizes, and the models
 * recorded in each content layer. A test that makes frames builds a harness and places the root
 * first, and models are counted only after a draw. Hit tests and focus changes go as raw records
 * straight to the frame under test, so no real pointer has to be moved there.
 */
#include "Game/Ui/Controls/UiCtlHint.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlFlatBtn.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Engine/Controls/CtlTextBtn.h"
#include <vector>
#include "Game/Ui/Controls/UiCtlTextShy.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"

using namespace FrameKit;

// The hint panel on the recording device (its looks, insets, close square and hit test) and
// the shy text, the flat and expand buttons and the group heading beside it.

namespace {

// Checks the layer count before asking for the layer, because a frame may have fewer layers than
// the one asked about. An absent layer and an empty one both read as 0.
uint32_t Models(uint32_t frameId, uint32_t layer) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= layer) return 0;
    return Layer(frameId, layer).Count();
}

// The point and the size are handed over as given, so w and h must agree with the placed frame.
// The result starts at 1, which is therefore also the answer when the procedure leaves it alone.
int32_t HitOuter(uint32_t frameId, float x, float y, float w, float h) {
    int32_t result = 1;
    FrameHitTestMsg msg = {x, y, w, h, &result};
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), FRAME_MSG_HIT_TEST, &msg, nullptr);
    return result;
}

}  // namespace

TEST(UiCtlHint, LooksInsetsAndTheCloseSquare) {
    EXPECT_EQ(UiCtlHintGetArt(0), 151817u);
    EXPECT_EQ(UiCtlHintGetArt(UI_CTL_HINT_WARNING | UI_CTL_HINT_SECOND), 151819u);
    EXPECT_EQ(UiCtlHintGetArt(UI_CTL_HINT_SECOND), 344369u);

    CFrameDriverHarness h;
    PlaceRoot();
    struct Case {
        uint32_t flags;
        float top;
        uint32_t closeModels;
        int32_t cornerHit;
    } cases[] = {
        {0, 12, 0, 1},  // never answers the close code
        {UI_CTL_HINT_CLOSABLE, 26, 1, UI_CTL_HINT_HIT_CLOSE},
        {UI_CTL_HINT_CLOSABLE | UI_CTL_HINT_WARNING, 26, 1, UI_CTL_HINT_HIT_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        uint32_t hint = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        // The hint is a class pushed on top of a harness frame, and its flags travel as the class
        // argument rather than as the frame's style.
        FramePushClass(hint, UiCtlHintProc, c.flags);
        // 200 by 100, the same size the hit tests below pass in.
        Place(hint, {10, 10, 210, 110});
        Draw(0.016f);
        MathRect insets;
        FrameGetInsets(&insets, hint);
        EXPECT_EQ(insets.x0, 10.0f);
        EXPECT_EQ(insets.y0, 12.0f);
        EXPECT_EQ(insets.x1, 10.0f);
        // A close square needs room above the text, so a closable hint has 14 more at the top, 26
        // against 12. The warning flag changes nothing here.
        EXPECT_EQ(insets.y1, c.top);
        EXPECT_EQ(Models(hint, 1), 1u);
        EXPECT_EQ(Models(hint, 2), c.closeModels);
        // The square's corners: 18..2 from the right, 26..10 from the top, the far edges out.
        EXPECT_EQ(HitOuter(hint, 182, 74, 200, 100), c.cornerHit);
        EXPECT_EQ(HitOuter(hint, 197.9f, 89.9f, 200, 100), c.cornerHit);
        // The misses cross one edge each: 198 is 200 - 2 and 90 is 100 - 10, both already outside,
        // and 181.9 falls just short of 200 - 18 = 182, which is inside. Y grows upwards, so the
        // top inset is taken from 100.
        EXPECT_EQ(HitOuter(hint, 198, 80, 200, 100), 1);
        EXPECT_EQ(HitOuter(hint, 190, 90, 200, 100), 1);
        EXPECT_EQ(HitOuter(hint, 181.9f, 80, 200, 100), 1);
        FrameDestroy(hint);
    }
}

TEST(UiCtlTextShy, FadesWhileTheMouseIsInTheWatchedSibling) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    // The children's ids 4, 5 and 6 matter: the shy text is told which sibling to watch by such an
    // id, not by a frame id.
    uint32_t watched = FrameCreate(parent, 0, 4, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t inner = FrameCreate(watched, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t elsewhere = FrameCreate(parent, 0, 5, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t shy = FrameCreate(parent, 0, 6, UiCtlTextShyProc, nullptr, nullptr);
    // Tells only the shy text of the change, then draws 60 frames of 1/60 s, so that a fade has a
    // full second to settle before the opacity is read.
    auto focus = [&](uint32_t next, uint32_t old) {
        FrameMouseFocusMsg msg = {next, old};
        IFrame::FrameSendRecord(IFrame::FrameFromId(shy), FRAME_MSG_MOUSE_FOCUS_CHANGED, &msg, nullptr);
        for (int i = 0; i < 60; ++i) Draw(1.0f / 60.0f);
    };
    focus(watched, 0);
    EXPECT_EQ(FrameGetOpacity(shy), 1.0f);  // nothing watched yet
    // No focus change follows this message, so the text has to start fading from the watch request
    // itself, with the mouse already inside.
    FrameSendMsg(shy, UI_CTL_TEXT_SHY_MSG_WATCH, (void*)(uintptr_t)4, nullptr);
    for (int i = 0; i < 60; ++i) Draw(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(shy), UI_CTL_TEXT_SHY_OPACITY);  // over it at once
    focus(inner, watched);  // into one of its children: still faded
    EXPECT_FLOAT_EQ(FrameGetOpacity(shy), UI_CTL_TEXT_SHY_OPACITY);
    focus(elsewhere, inner);
    EXPECT_FLOAT_EQ(FrameGetOpacity(shy), 1.0f);
    FrameDestroy(parent);
}

TEST(UiCtlFlatBtn, InsetsMetricsAndTheOnArt) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t flat = FrameCreate(0, CTL_BTN_STYLE_TOGGLE, 0, UiCtlFlatBtnProc, nullptr, nullptr);
    Place(flat, {10, 10, 74, 74});
    MathRect insets;
    FrameGetInsets(&insets, flat);
    EXPECT_EQ(insets.x0, 10.0f);
    EXPECT_EQ(insets.y1, 10.0f);
    CtlBtnMetrics metrics = {};
    // The metrics come back through the second pointer; the first is unused.
    FrameSendMsg(flat, CTL_BTN_MSG_GET_METRICS, nullptr, &metrics);
    EXPECT_EQ(metrics.boxWidth, 32.0f);
    EXPECT_EQ(metrics.gap, 8.0f);
    Draw(0.016f);
    EXPECT_EQ(Models(flat, 0), 0u);  // neither pressed nor under the mouse: no art
    EXPECT_EQ(Models(flat, 4), 0u);
    // Checking the button is enough to bring up the art in layer 4, with no press and no mouse
    // over it.
    FrameSendMsg(flat, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
    Draw(0.016f);
    EXPECT_EQ(Models(flat, 4), 1u);
    FrameDestroy(flat);
}

TEST(UiCtlBtnExpand, ImageByStateAndNoInsets) {
    // The image index is the first flag times two plus the second, so true and false give 2.
    EXPECT_EQ(UiCtlBtnExpandGetImage(false, false), 0u);
    EXPECT_EQ(UiCtlBtnExpandGetImage(false, true), 1u);
    EXPECT_EQ(UiCtlBtnExpandGetImage(true, false), 2u);
    EXPECT_EQ(UiCtlBtnExpandGetImage(true, true), 3u);
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t expand = FrameCreate(0, 0, 0, UiCtlBtnExpandProc, nullptr, nullptr);
    // Created with style 0, so the toggle style has to come from the class itself.
    EXPECT_TRUE(FrameTestStyles(expand, CTL_BTN_STYLE_TOGGLE));
    MathRect insets;
    FrameGetInsets(&insets, expand);
    EXPECT_EQ(insets.x0 + insets.y0 + insets.x1 + insets.y1, 0.0f);
    FrameDestroy(expand);
}

TEST(UiCtlGroupHeader, TheNameClickOpensAndClosesUnlessFixed) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t owner = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    std::vector<uintptr_t> opened;
    // The handler keeps a reference to opened, which goes out of scope before the harness does.
    // Destroying the owner at the end of the test happens while the vector still exists.
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&opened](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) opened.push_back((uintptr_t)n->p1);
    });
    const char16_t* name = u"\x0108\x0101";
    // The creation parameter is the address of the name pointer, not the text itself.
    uint32_t header = FrameCreate(owner, 0, 0, UiCtlGroupHeaderProc, (void*)&name, nullptr);
    const uint32_t label = FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_NAME);
    FrameSendMsg(label, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    uint32_t open = 0;
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    EXPECT_EQ(open, 1u);
    FrameSendMsg(label, CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    EXPECT_EQ(open, 0u);
    // One notification for each click, carrying the new state: 1 for opened, then 0 for closed.
    EXPECT_EQ(opened, (std::vector<uintptr_t>{1, 0}));
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);  // quietly
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    EXPECT_EQ(open, 1u);
    // Still the two from the clicks, so a state set by message is not reported to the owner.
    EXPECT_EQ(opened.size(), 2u);

    uint32_t fixed = FrameCreate(owner, UI_CTL_GROUP_HEADER_STYLE_FIXED, 1, UiCtlGroupHeaderProc, (void*)&name, nullptr);
    // A fixed heading cannot be toggled by hand: its name is disabled and its check is hidden.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(fixed, UI_CTL_GROUP_HEADER_CHILD_NAME)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(fixed, UI_CTL_GROUP_HEADER_CHILD_CHECK)));
    FrameDestroy(owner);
}

// The "+" button is the flat game button labelled "+", 16 wider than that button measures.
TEST(UiCtlPlusBtn, FlatArtAndSixteenWider) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t plus = FrameCreate(0, 0, 0, UiCtlPlusBtnProc, nullptr, nullptr);
    EXPECT_TRUE(FrameTestStyles(plus, 0x40000));
    // The yardstick is put together by hand from the plain game button: the same style bit, the
    // flat class flag and the same label. Anything else that differed would show up in the width
    // comparison.
    const uint32_t flat = FrameCreate(0, 0x40000, 1, UiCtlBtnProc, nullptr, nullptr);
    FrameSubclass(flat, UiCtlBtnProc, UI_CTL_BTN_FLAT, 0);
    CtlBtnSetLiteralText(flat, u"+");
    const MathVec2 max = {500, 500};
    MathVec2 plusSize = {0, 0}, flatSize = {0, 0};
    // Both are measured against the same generous limit, so the 16 comes from the class and not
    // from clamping.
    FrameGetDesiredSize(&plusSize, plus, &max);
    FrameGetDesiredSize(&flatSize, flat, &max);
    EXPECT_EQ(plusSize.x, flatSize.x + 16.0f);
    EXPECT_EQ(plusSize.y, flatSize.y);
    // The flat insets: {6, 5, 8, 6}, as the flat class flag gives.
    MathRect insets;
    FrameGetInsets(&insets, plus);
    EXPECT_EQ(insets.x0, 6.0f);
    EXPECT_EQ(insets.x1, 8.0f);
    FrameDestroy(plus);
    FrameDestroy(flat);
}
