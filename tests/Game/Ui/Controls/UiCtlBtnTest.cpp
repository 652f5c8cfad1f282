#include "Game/Ui/Controls/UiCtlBtn.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Controls/UiCtlAnimSelection.h"
#include "Game/Ui/Controls/UiCtlCheckLabel.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlTip.h"

using namespace FrameKit;

// The game's skinned buttons, tip panel and mode icon on the recording device.

namespace {

constexpr uint32_t CHECK_LAYER = 4;  // the engine button's image layer

struct UvRange {
    float u0 = 1e9f, u1 = -1e9f;
};
UvRange Uvs(HGrModel model) {
    UvRange r;
    for (const Vertex& v : Vertices(model)) r.u0 = std::min(r.u0, v.u), r.u1 = std::max(r.u1, v.u);
    return r;
}

uint32_t Models(uint32_t frameId, uint32_t layer) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= layer) return 0;
    return Layer(frameId, layer).Count();
}

MathRect Insets(uint32_t frameId) {
    MathRect r;
    FrameGetInsets(&r, frameId);
    return r;
}

// What the frame system answers a hit test of the frame's outer rect at {x, y}: 1 inside,
// 0 refused, or a class's own code.
int32_t HitOuter(uint32_t frameId, float x, float y, float w, float h) {
    int32_t result = 1;
    FrameHitTestMsg msg = {x, y, w, h, &result};
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), FRAME_MSG_HIT_TEST, &msg, nullptr);
    return result;
}

}  // namespace

TEST(UiCtlBtn, ArtByKindAndState) {
    struct Case {
        uint32_t classFlags, style;
        uint32_t active, normal, disabled;
    } cases[] = {
        {UI_CTL_BTN_FLAT, 0x804000, 134708, 134709, 134707},  // the flat art wins over the style
        {0, 0x800000, 195338, 134702, 134703},
        {0, 0x4000, 195338, 134702, 134703},
        {0, 0x8000, 382137, 382135, 134703},
        {0, 0x8000 | 0x4000, 195338, 134702, 134703},
        {0, 0, 134704, 134705, 134703},
        {0, UI_CTL_BTN_STYLE_ART, 134704, 134705, 134703},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.classFlags << " " << c.style);
        EXPECT_EQ(UiCtlBtnGetArt(c.classFlags, c.style, true, true), c.active);
        EXPECT_EQ(UiCtlBtnGetArt(c.classFlags, c.style, false, true), c.normal);
        EXPECT_EQ(UiCtlBtnGetArt(c.classFlags, c.style, true, false), c.disabled);
        EXPECT_EQ(UiCtlBtnGetArt(c.classFlags, c.style, false, false), c.disabled);
    }
}

// Insets as the frame system reads them: only a button with the art style has any; the
// label sinks while the button is checked.
TEST(UiCtlBtn, InsetsFollowTheArtAndTheState) {
    struct Case {
        bool pushedClass;  // the class pushed flat on an engine button, else created as the frame's
        uint32_t style;
        bool checked;
        MathRect want;
    } cases[] = {
        {false, UI_CTL_BTN_STYLE_ART, false, {10, 11, 10, 9}},
        {false, UI_CTL_BTN_STYLE_ART | CTL_BTN_STYLE_TOGGLE, true, {11, 10, 9, 10}},
        {true, UI_CTL_BTN_STYLE_ART, false, {6, 5, 8, 6}},
        {true, UI_CTL_BTN_STYLE_ART | CTL_BTN_STYLE_TOGGLE, true, {6, 4, 8, 7}},
        {false, 0, false, {0, 0, 0, 0}},  // not even the engine button's
        {true, CTL_BTN_STYLE_TOGGLE, true, {0, 0, 0, 0}},
    };
    CFrameDriverHarness h;
    PlaceRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pushedClass << " " << std::hex << c.style << " " << c.checked);
        uint32_t button;
        if (c.pushedClass) {
            button = FrameCreate(0, c.style, 0, CtlBtnProc, nullptr, nullptr);
            FramePushClass(button, UiCtlBtnProc, UI_CTL_BTN_FLAT);
        } else {
            button = FrameCreate(0, c.style, 0, UiCtlBtnProc, nullptr, nullptr);
        }
        EXPECT_TRUE(FrameHasClass(button, CtlBtnProc));
        if (c.checked) CtlSendMsg86(button, 1);
        MathRect got = Insets(button);
        EXPECT_EQ(got.x0, c.want.x0);
        EXPECT_EQ(got.y0, c.want.y0);
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
        FrameDestroy(button);
    }
}

TEST(UiCtlBtn, CheckImageByState) {
    struct Case {
        bool checked, pushed, enabled;
        uint32_t want;
    } cases[] = {
        {false, false, true, 0}, {false, true, true, 1}, {true, false, true, 2},   {true, true, true, 3},
        {true, false, false, 4}, {true, true, false, 4}, {false, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checked << c.pushed << c.enabled);
        EXPECT_EQ(UiCtlBtnGetCheckImage(c.checked, c.pushed, c.enabled), c.want);
    }
}

// A checked box that is disabled draws image 4 of the check art (its cell's uv), and the
// measure asks for the game's box.
TEST(UiCtlBtn, DisabledCheckedBoxShowsImageFour) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t box = FrameCreate(0, CTL_BTN_STYLE_TOGGLE, 0, UiCtlBtnProc, nullptr, nullptr);
    Place(box, {10, 10, 110, 40});
    CtlSendMsg86(box, 1);
    FrameEnable(box, false);
    Draw(0.016f);
    ASSERT_EQ(Models(box, CHECK_LAYER), 1u);

    char16_t path[3];
    MakeArchiveFilePath(134699, path);
    HFrameImageList same = FrameImageListCreate(0, 0, 0, {21, 21}, {128, 32}, path, 6);
    MathVec2 cellSize, cellPos;
    HGrMaterial cell = FrameImageListGetImage(same, UI_CTL_BTN_CHECK_ON_DISABLED, &cellSize, &cellPos);
    HandleClose(HandleOf(cell));
    HandleClose(HandleOf(same));
    UvRange uv = Uvs(Layer(box, CHECK_LAYER)[0]);
    EXPECT_FLOAT_EQ(uv.u0, cellPos.x);
    EXPECT_FLOAT_EQ(uv.u1, cellPos.x + cellSize.x);
    FrameDestroy(box);
}

TEST(UiCtlBtn, WidthClassesRaiseTheMeasure) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (uint32_t flags : {0u, UI_CTL_BTN_WIDE_100, UI_CTL_BTN_WIDE_120, UI_CTL_BTN_WIDE_100 | UI_CTL_BTN_WIDE_120}) {
        SCOPED_TRACE(flags);
        uint32_t button = FrameCreate(0, 0, 0, CtlBtnProc, nullptr, nullptr);
        FramePushClass(button, UiCtlBtnProc, flags);
        MathVec2 max = {1000, 1000}, size;
        FrameGetDesiredSize(&size, button, &max);
        const float want = (flags & UI_CTL_BTN_WIDE_100) ? 100.0f : (flags & UI_CTL_BTN_WIDE_120) ? 120.0f : 0.0f;
        if (want) {
            EXPECT_EQ(size.x, want);
        } else {
            EXPECT_LT(size.x, 100.0f);
        }
        FrameDestroy(button);
    }
}

// The slanted button takes the pointer on its side of the sheared edge; it answers the frame
// system's hit test (23), not the client one.
TEST(UiCtlSlantButton, HitsOnItsSideOfTheEdge) {
    struct Case {
        uint32_t shape;
        float offset, x, y;
        bool hit;
    } cases[] = {
        {0, 0.5f, 90, 10, false},  // shape 0: above the rising diagonal
        {0, 0.5f, 10, 90, true},
        {1, 0.5f, 10, 10, false},  // shape 1: above the falling diagonal
        {1, 0.5f, 90, 90, true},
        {2, 0.5f, 10, 10, true},  // shape 2: below it
        {2, 0.5f, 90, 90, false},
        {3, 0.5f, 90, 10, true},  // shape 3: below the rising one
        {3, 0.5f, 10, 90, false},
        {0, 1.0f, 50, 40, true},   // offset 1 lowers shape 0's edge by the height: more is kept
        {0, 0.0f, 50, 40, false},  // offset 0 raises it: less is kept
        {0, 0.5f, 50, 50, false},  // on the edge: not above it
        {4, 0.5f, 10, 90, false},  // no such shape: nothing is taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.offset << " at " << c.x << "," << c.y);
        EXPECT_EQ(UiCtlSlantButtonHits(c.shape, c.offset, c.x, c.y, 100, 100), c.hit);
    }

    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t button = FrameCreate(0, 0, 0, UiCtlSlantButtonProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(button, CtlBtnProc));
    EXPECT_EQ(HitOuter(button, 10, 90, 100, 100), 1);
    EXPECT_EQ(HitOuter(button, 90, 10, 100, 100), 0);
    // The client hit test is left to the base.
    int32_t result = 1;
    FrameHitTestMsg msg = {90, 10, 100, 100, &result};
    IFrame::FrameSendRecord(IFrame::FrameFromId(button), FRAME_MSG_HIT_TEST_CLIENT, &msg, nullptr);
    EXPECT_EQ(result, 1);
    // A class above names another shape.
    h.Frames().On(0, UI_CTL_SLANT_MSG_GET_SHAPE,
                  [](const FrameMsgHdr*, void*, void* p2) { ((UiCtlSlantShape*)p2)->shape = 3; });
    FramePushClass(button, CFrameHarness::Proc(0), 0);
    EXPECT_EQ(HitOuter(button, 90, 10, 100, 100), 1);
    EXPECT_EQ(HitOuter(button, 10, 90, 100, 100), 0);
    FrameDestroy(button);
}

TEST(UiCtlTip, InsetsAndCloseSquare) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (uint32_t flags : {0u, UI_CTL_TIP_CLOSE}) {
        SCOPED_TRACE(flags);
        uint32_t tip = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FramePushClass(tip, UiCtlTipProc, flags);
        MathRect got = Insets(tip);
        EXPECT_EQ(got.x0, 7.0f);
        EXPECT_EQ(got.y0, 9.0f);
        EXPECT_EQ(got.x1, 7.0f);
        EXPECT_EQ(got.y1, flags ? 20.0f : 9.0f);
        const int32_t close = flags ? UI_CTL_TIP_HIT_CLOSE : 1;
        EXPECT_EQ(HitOuter(tip, 180, 80, 200, 100), close);
        EXPECT_EQ(HitOuter(tip, 195.9f, 95.9f, 200, 100), close);
        EXPECT_EQ(HitOuter(tip, 196, 80, 200, 100), 1);  // the last 4 units are the border
        EXPECT_EQ(HitOuter(tip, 179.9f, 80, 200, 100), 1);
        FrameDestroy(tip);
    }
}

// A tint with alpha draws its quad under the tinted art; a changed tint redraws.
TEST(UiCtlTip, TintDrawsItsQuad) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t tip = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FramePushClass(tip, UiCtlTipProc, 0);
    Place(tip, {10, 10, 210, 110});
    Draw(0.016f);
    EXPECT_EQ(Models(tip, 0), 0u);
    EXPECT_EQ(Models(tip, 1), 1u);
    const uint32_t tint = 0x80ff0000;
    FrameSendMsg(tip, UI_CTL_TIP_MSG_SET_TINT, (void*)&tint, nullptr);
    Draw(0.016f);
    EXPECT_EQ(Models(tip, 0), 1u);
    EXPECT_EQ(Models(tip, 1), 1u);
    FrameDestroy(tip);
}

TEST(UiCtlFrameArt, ArtAndInsetsByClassFlags) {
    struct Case {
        uint32_t flags, art;
        MathRect insets;
    } cases[] = {
        {0, 134698, {6, 4, 6, 4}},
        {UI_CTL_FRAME_ART_B, 134696, {6, 4, 6, 4}},
        {UI_CTL_FRAME_ART_C, 134697, {6, 4, 6, 4}},
        {UI_CTL_FRAME_ART_D, 191395, {6, 4, 6, 4}},
        {UI_CTL_FRAME_ART_INSET | UI_CTL_FRAME_ART_B, 156340, {4, 9, 4, 10}},
        {UI_CTL_FRAME_ART_OVERLAY | UI_CTL_FRAME_ART_INSET, 144524, {0, 0, 0, 0}},
    };
    CFrameDriverHarness h;
    PlaceRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        EXPECT_EQ(UiCtlFrameArtGetArt(c.flags), c.art);
        uint32_t panel = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FramePushClass(panel, UiCtlFrameArtProc, c.flags);
        MathRect got = Insets(panel);
        EXPECT_EQ(got.x0, c.insets.x0);
        EXPECT_EQ(got.y0, c.insets.y0);
        EXPECT_EQ(got.x1, c.insets.x1);
        EXPECT_EQ(got.y1, c.insets.y1);
        Place(panel, {0, 0, 100, 100});
        Draw(0.016f);
        const bool overlay = c.flags & UI_CTL_FRAME_ART_OVERLAY;
        EXPECT_EQ(Models(panel, 9), overlay ? 1u : 0u);  // the overlay's own layer
        EXPECT_EQ(Models(panel, 0), overlay ? 0u : 1u);
        FrameDestroy(panel);
    }
}

TEST(UiCtlTitleText, WhiteUnderlinedText) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t title = FrameCreate(0, 0, 0, UiCtlTitleTextProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(title, CtlTextProc));
    uint32_t color = 0;
    FrameSendMsg(title, CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    MathRect got = Insets(title);
    EXPECT_EQ(got.x0, 12.0f);
    EXPECT_EQ(got.y0, 8.0f);
    Place(title, {0, 0, 200, 30});
    Draw(0.016f);
    EXPECT_EQ(Models(title, 2), 1u);
    FrameDestroy(title);
}

// The tip button: a flat game button inside the tip panel; control messages reach it, its
// clicks come out as the panel's, enabling reaches it with the mouse flags of both.
TEST(UiCtlTipButton, AFlatButtonInsideTheTip) {
    CFrameDriverHarness h;
    PlaceRoot();
    std::vector<uint32_t> notified;
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&notified](const FrameMsgHdr*, void* p1, void*) {
        notified.push_back(((const FrameNotifyMsg*)p1)->notifyId);
    });
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t tip = FrameCreate(parent, 0x3001, 4, UiCtlTipButtonProc, nullptr, nullptr);
    uint32_t button = FrameGetChild(tip, 0);
    ASSERT_NE(button, 0u);
    EXPECT_TRUE(FrameHasClass(tip, UiCtlTipProc));
    EXPECT_TRUE(FrameHasClass(button, CtlBtnProc));
    MathRect tipInsets = Insets(tip);
    EXPECT_EQ(tipInsets.x0, 5.0f);  // the panel's 7 less 2
    EXPECT_EQ(tipInsets.y1, 7.0f);
    MathRect flat = Insets(button);  // the panel gave no art style: no insets
    EXPECT_EQ(flat.x0, 0.0f);
    notified.clear();
    CtlSendMsg85(tip);  // a click sent to the panel reaches the button
    EXPECT_EQ(notified, std::vector<uint32_t>{CTL_BTN_NOTIFY_CLICK});
    FrameEnable(tip, false);
    EXPECT_FALSE(FrameIsEnabled(button));
    EXPECT_EQ(FrameGetMouseFlags(button), 0u);
    EXPECT_EQ(FrameGetMouseFlags(tip), 0u);
    FrameEnable(tip, true);
    EXPECT_TRUE(FrameIsEnabled(button));
    EXPECT_EQ(FrameGetMouseFlags(button), 17u);
    FrameDestroy(parent);
}


// The check label acts as its button: control messages, clicks and enabling go through it;
// an outside label shows as written, never as markup.
TEST(UiCtlCheckLabel, ActsAsItsButtonWithAPlainLabel) {
    std::vector<FrameNotifyMsg> notified;
    CFrameDriverHarness h;
    PlaceRoot();
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&notified](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (m->notifyId == CTL_BTN_NOTIFY_CLICK) notified.push_back(*m);
    });
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    const char16_t* name = u"<a=1>Bob</a>";
    UiCtlCheckLabelCreate create = {CTL_BTN_STYLE_TOGGLE, nullptr, name};
    uint32_t frame = FrameCreate(parent, 0, 3, UiCtlCheckLabelProc, &create, nullptr);
    uint32_t button = FrameGetChild(frame, UI_CTL_CHECK_LABEL_BUTTON);
    uint32_t label = FrameGetChild(frame, UI_CTL_CHECK_LABEL_TEXT);
    ASSERT_NE(button, 0u);
    ASSERT_NE(label, 0u);
    EXPECT_TRUE(FrameHasClass(button, UiCtlBtnProc));
    EXPECT_EQ(FrameGetMouseFlags(label), 0u);
    Array<char16_t> shown;
    CtlTextMlGetText(label, &shown);
    EXPECT_EQ(std::u16string(shown.Ptr()), std::u16string(name));

    CtlSendMsg86(frame, 1);
    uint32_t checked = 0;
    FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    checked = 0;
    FrameSendMsg(frame, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);

    notified.clear();
    CtlSendMsg85(frame);
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].frameId, frame);
    EXPECT_EQ(notified[0].childCode, 3u);
    EXPECT_EQ(notified[0].notifyId, CTL_BTN_NOTIFY_CLICK);

    FrameEnable(frame, false);
    EXPECT_FALSE(FrameIsEnabled(button));
    FrameEnable(frame, true);
    EXPECT_TRUE(FrameIsEnabled(button));

    MathVec2 text;
    UiCtlCheckLabelGetTextSize(&text, frame);
    EXPECT_GT(text.x, 0.0f);

    // Laid out: the label to the right of the button, their middles level.
    MathVec2 at = {0, 0}, size = {300, 60};
    FrameSetRect(parent, &at, &size);
    FrameSetRect(frame, &at, &size);
    FrameLayoutRun();
    const MathRect& b = IFrame::FrameFromId(button)->rect.m_outer;
    const MathRect& t = IFrame::FrameFromId(label)->rect.m_outer;
    EXPECT_GT(b.x1, b.x0);
    EXPECT_GT(t.x1, t.x0);
    EXPECT_GE(t.x0, b.x1);
    EXPECT_NEAR((t.y0 + t.y1) / 2, (b.y0 + b.y1) / 2, 0.5f);
    FrameDestroy(parent);
}

TEST(UiCtlAnimSelection, WidthSpeedAndScroll) {
    EXPECT_FLOAT_EQ(UiCtlAnimSelectionGetWidth(0), 0.12987013f);
    EXPECT_FLOAT_EQ(UiCtlAnimSelectionGetSpeed(0), 0.5f);
    EXPECT_FLOAT_EQ(UiCtlAnimSelectionGetWidth(UI_CTL_ANIM_SELECTION_STYLE_THIN), 0.051948052f);
    EXPECT_FLOAT_EQ(UiCtlAnimSelectionGetSpeed(UI_CTL_ANIM_SELECTION_STYLE_THIN), 0.2f);

    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t frame = FrameCreate(0, 0, 0, UiCtlAnimSelectionProc, nullptr, nullptr);
    Place(frame, {10, 10, 74, 74});
    Draw(0.016f);
    ASSERT_EQ(Models(frame, UI_CTL_ANIM_SELECTION_LAYER), 1u);
    HGrModel model = Layer(frame, UI_CTL_ANIM_SELECTION_LAYER)[0];
    // Elapsed times add up and wrap at one turn: 0.5 s at half a turn a second is a quarter.
    struct Step {
        float elapsed, offset;
    } steps[] = {{0.5f, 0.25f}, {1.0f, 0.75f}, {0.5f, 0.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        FrameTimerMsg timer = {0, step.elapsed};
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_TIMER, &timer, nullptr);
        uint32_t count = 0;
        const GrMatrix* matrices = nullptr;
        IGrModelGetTextureMatrices(IGrModelFromHandle(model), &count, &matrices);
        ASSERT_GE(count, 1u);
        EXPECT_NEAR(matrices[0].m[0][3], -step.offset, 1e-6f);
    }
    FrameDestroy(frame);
}
