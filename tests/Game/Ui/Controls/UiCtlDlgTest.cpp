#include "Game/Ui/Controls/UiCtlDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Base/Rtl/MathRect4.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeTextDecode.h"
#include "support/fakes/FakeUiPrefs.h"

using namespace FrameKit;

// The edit boxes compiled in with the message box reach the event recorder's password
// switch; no box here holds one.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The dialog class on recording frames of class "A" over the recording device.

namespace {

constexpr uint32_t FLAG_NO_CLOSE_KEY = 69;

struct Dialogs {
    CFrameDriverHarness h;
    Dialogs() {
        g_fakeUiPrefs = {};
        PlaceRoot();
    }
    ~Dialogs() { g_fakeUiPrefs = {}; }
    uint32_t Make(uint32_t classFlags) {
        uint32_t frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FramePushClass(frame, UiCtlDlgProc, classFlags);
        return frame;
    }
    void Key(uint32_t key) {
        h.Post(EVENT_KEY_DOWN, {key, 0, 0});
        h.Post(EVENT_KEY_UP, {key, 0, 0});
    }
    void PadKey(uint32_t key) {
        FrKeyPress(key, 0, 0);
        FrKeyRelease(key);
    }
};

// The answer of the class to a hit test of a 200 x 100 dialog; -1 when it leaves the result.
int32_t Hit(uint32_t classFlags, float x, float y) {
    int32_t result = -1;
    FrameHitTestMsg msg = {x, y, 200, 100, &result};
    FrameMsgHdr hdr = {1, FRAME_MSG_HIT_TEST, nullptr, 0, classFlags, 0};
    UiCtlDlgProc(&hdr, &msg, nullptr);
    return result;
}

// The models on the title's layer 3 (none while the layer was never built).
uint32_t TitleModels(uint32_t dialog) {
    const Frame* frame = IFrame::FrameFromId(dialog);
    return IFrame::FrameContentLayerCount(frame) > 3 ? Layer(dialog, 3).Count() : 0;
}

}  // namespace

TEST(UiCtlDlg, HitCodes) {
    struct Case {
        uint32_t flags;
        float x, y;
        int32_t want;
    } cases[] = {
        {UI_CTL_DLG_GRIP_A | UI_CTL_DLG_GRIP_B, 190, 10, UI_CTL_DLG_HIT_GRIP},
        {UI_CTL_DLG_GRIP_A, 172, 0, UI_CTL_DLG_HIT_GRIP_A},
        {UI_CTL_DLG_GRIP_B, 199, 23, UI_CTL_DLG_HIT_GRIP_B},
        {UI_CTL_DLG_GRIP_B, 171, 10, -1},                                       // left of the corner square
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE, 176, 82, UI_CTL_DLG_HIT_CLOSE},  // titled: 8 in, 2 down
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE, 192, 90, UI_CTL_DLG_HIT_DRAG},   // past the button: the title
        {UI_CTL_DLG_CLOSE, 174, 101, UI_CTL_DLG_HIT_CLOSE},                     // untitled: 10 in, 2 up
        {UI_CTL_DLG_CLOSE, 174, 85, -1},
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_PIN, 158, 90, UI_CTL_DLG_HIT_PIN},
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_PIN, 174, 90, UI_CTL_DLG_HIT_DRAG},
        {UI_CTL_DLG_PIN, 156, 90, UI_CTL_DLG_HIT_PIN},
        {UI_CTL_DLG_TITLED, 0, 80, UI_CTL_DLG_HIT_DRAG},
        {UI_CTL_DLG_TITLED, 50, 79, -1},
        {0, 50, 95, -1},  // untitled: no drag band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " at " << c.x << "," << c.y);
        EXPECT_EQ(Hit(c.flags, c.x, c.y), c.want);
    }
}

TEST(UiCtlDlg, Insets) {
    struct Case {
        uint32_t flags;
        MathRect want;
    } cases[] = {
        {0, {14, 16, 14, 10}},  // the frame margin added: 3 + 7 on top
        {UI_CTL_DLG_NO_MARGIN, {9, 10, 9, 3}},
        {UI_CTL_DLG_TITLED, {14, 16, 14, 30}},
        {UI_CTL_DLG_GRIP_B | UI_CTL_DLG_NO_MARGIN, {9, 10, 9, 23}},  // a grip bit makes it titled
        {UI_CTL_DLG_CLOSE, {14, 16, 14, 16}},                        // untitled with a button: 16
        {UI_CTL_DLG_PIN | UI_CTL_DLG_NO_MARGIN, {9, 10, 9, 16}},
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE, {14, 16, 14, 30}},
    };
    Dialogs d;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        uint32_t dialog = d.Make(c.flags);
        MathRect got;
        FrameGetInsets(&got, dialog);
        EXPECT_EQ(got.x0, c.want.x0);
        EXPECT_EQ(got.y0, c.want.y0);
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
        FrameDestroy(dialog);
    }
}

// Key 9 closes a dialog with a close button until flag preference 69 is turned on; the
// gamepad's key 302 closes it either way. Without a close button, with the close keys
// refused or while pinned, neither key does.
TEST(UiCtlDlg, CloseKeys) {
    struct Case {
        uint32_t flags;
        bool pinned;
        bool noCloseKey;
        uint32_t key;
        bool closes;
    } cases[] = {
        {UI_CTL_DLG_CLOSE, false, false, 9, true},
        {UI_CTL_DLG_CLOSE, false, false, 302, true},
        {UI_CTL_DLG_CLOSE, false, true, 9, false},
        {UI_CTL_DLG_CLOSE, false, true, 302, true},
        {UI_CTL_DLG_CLOSE, true, false, 9, false},
        {UI_CTL_DLG_CLOSE, true, false, 302, false},
        {UI_CTL_DLG_CLOSE | UI_CTL_DLG_NO_CLOSE_KEYS, false, false, 9, false},
        {UI_CTL_DLG_CLOSE | UI_CTL_DLG_NO_CLOSE_KEYS, false, false, 302, false},
        {UI_CTL_DLG_TITLED, false, false, 9, false},
    };
    Dialogs d;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " pinned " << c.pinned << " pref "
                                        << c.noCloseKey << " key " << c.key);
        PrSetFlag(FLAG_NO_CLOSE_KEY, 0);
        uint32_t frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FramePosition pos = {FRAME_ANCHOR_LEFT_BOTTOM | (c.pinned ? FRAME_ANCHOR_KEEP_20 : 0), 10, 10, 210, 110};
        FrameSetPosition(frame, &pos);
        FramePushClass(frame, UiCtlDlgProc, c.flags);
        EXPECT_EQ(UiCtlDlgTestAnchor20(frame), c.pinned);
        // The preference changes after the dialog opened: the dialog hears of it.
        PrSetFlag(FLAG_NO_CLOSE_KEY, c.noCloseKey);
        if (c.key < FRAME_KEY_REMAP_COUNT) d.Key(c.key);
        else d.PadKey(c.key);
        EXPECT_EQ(!FrameIsValid(frame), c.closes);
        FrameDestroy(frame);
    }
}

// A dialog moved and unpinned gets its close keys back when it is placed again.
TEST(UiCtlDlg, UnpinnedDialogTakesTheCloseKeysAgain) {
    Dialogs d;
    uint32_t frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FramePosition pos = {FRAME_ANCHOR_LEFT_BOTTOM | FRAME_ANCHOR_KEEP_20, 10, 10, 210, 110};
    FrameSetPosition(frame, &pos);
    FramePushClass(frame, UiCtlDlgProc, UI_CTL_DLG_CLOSE | UI_CTL_DLG_PIN);
    FrameLayoutRun();
    d.Key(9);
    ASSERT_TRUE(FrameIsValid(frame));
    pos = {FRAME_ANCHOR_LEFT_BOTTOM, 20, 20, 220, 120};
    FrameSetPosition(frame, &pos);
    FrameLayoutRun();
    d.Key(9);
    EXPECT_FALSE(FrameIsValid(frame));
}

// A dialog without a pin button cannot stay pinned: its placement unpins it.
TEST(UiCtlDlg, PlacementUnpinsADialogWithoutPinButton) {
    Dialogs d;
    uint32_t frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FramePosition pos = {FRAME_ANCHOR_LEFT_BOTTOM | FRAME_ANCHOR_KEEP_20, 10, 10, 210, 110};
    FrameSetPosition(frame, &pos);
    FramePushClass(frame, UiCtlDlgProc, UI_CTL_DLG_CLOSE);
    FrameLayoutRun();
    EXPECT_FALSE(UiCtlDlgTestAnchor20(frame));
    d.Key(9);
    EXPECT_FALSE(FrameIsValid(frame));
}

// The title arrives decoded after the dialog's first build, as titles do, and shows then on
// layer 3, laid out in text style 1 in the band along the top edge: 20 high, from 16 in on the
// left to 16 in on the right, 46 with a close button (a narrow dialog cuts its title there);
// with a hotkey text it reads "title  [hotkey]". An untitled dialog draws no title, whatever
// its frame holds. The text service shows coded texts 7 and 8 as "7{}" and "8{}".
TEST(UiCtlDlg, TitleShowsInTheBandOnceDecoded) {
    constexpr char16_t TITLE[] = {WORD_VALUE_BASE + 7, TERM_FINAL};
    constexpr char16_t HOTKEY[] = {WORD_VALUE_BASE + 8, TERM_FINAL};
    struct Case {
        uint32_t flags;
        bool hotkey;
        float width;
        const char16_t* want;  // null: no title
        float rightMargin;
    } cases[] = {
        {UI_CTL_DLG_TITLED, false, 300, u"7{}", 16},
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE, true, 300, u"7{}  [8{}]", 46},
        {UI_CTL_DLG_GRIP_A | UI_CTL_DLG_PIN, true, 300, u"7{}  [8{}]", 16},    // a grip makes it titled
        {UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE, true, 100, u"7{}  [8{}]", 46},  // cut before the button
        {UI_CTL_DLG_CLOSE, true, 300, nullptr, 0},
    };
    Dialogs d;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " width " << c.width);
        const uint32_t dialog = d.Make(c.flags);
        FramePosition pos = {FRAME_ANCHOR_LEFT_BOTTOM, 10, 10, 10 + c.width, 110};
        FrameSetPosition(dialog, &pos);
        FrameSetTitle(dialog, TITLE);
        if (c.hotkey) FrameSetHotkeyText(dialog, HOTKEY);
        d.h.Run(16);
        EXPECT_EQ(TitleModels(dialog), 0u) << "a title before it was decoded";
        FakeTextDeliverAll();
        d.h.Run(16);
        ASSERT_EQ(TitleModels(dialog), c.want ? 1u : 0u);
        if (!c.want) {
            FrameDestroy(dialog);
            continue;
        }
        // Where the wanted text lies when laid out in the band (the client's space: the outer
        // rect less the insets); the title's one line is one quad. A wrong text, band or cut
        // moves one of its edges by more than a pixel.
        MathRect insets;
        FrameGetInsets(&insets, dialog);
        const MathRect outer = {-insets.x0, -insets.y0, c.width - insets.x0, 100 - insets.y0};
        const MathRect band = {outer.x0 + 16, outer.y1 - 20, outer.x1 - c.rightMargin, outer.y1};
        MathRect want = {};
        FrameTextLayoutParams params = {FRAME_TEXT_PARAM_BOUNDS, &want, nullptr, nullptr, nullptr};
        FrameDrawText(dialog, c.want, -1, &band, FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE, 1, 64, 0xFFDCDCDC,
                      &params, nullptr);
        MathRect got = {1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vertex& v : Vertices(Layer(dialog, 3)[0]))
            got = {std::min(got.x0, v.x), std::min(got.y0, v.y), std::max(got.x1, v.x), std::max(got.y1, v.y)};
        // The quad covers whole pixels.
        const float pixel = FrameGetPixelUnit();
        EXPECT_NEAR(got.x0, want.x0, pixel);
        EXPECT_NEAR(got.y0, want.y0, pixel);
        EXPECT_NEAR(got.x1, want.x1, pixel);
        EXPECT_NEAR(got.y1, want.y1, pixel);
        EXPECT_GE(got.y0, band.y0);
        EXPECT_LE(got.y1, band.y1);
        EXPECT_LE(got.x1, band.x1);
        FrameDestroy(dialog);
    }
}

TEST(UiCtlDlg, RectAddSumsInPlace) {
    MathRect a = {9, 10, 9, 3};
    const MathRect b = {5, 6, 5, 7};
    MathRect sum = MathRect4Add(&a, &b);
    EXPECT_EQ(a.y1, 10.0f);
    EXPECT_EQ(sum.x0, 14.0f);
    EXPECT_EQ(sum.y0, 16.0f);
}

// The game message box is the engine's with game-UI buttons.
TEST(UiCtlMsgBox, ButtonsTakeTheGameButtonClass) {
    Dialogs d;
    uint32_t box = FrameCreate(0, DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, 0, UiCtlMsgBoxProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(box, DlgMsgProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(box, DLG_MSG_CODE_BTN_YES), UiCtlBtnProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(box, DLG_MSG_CODE_BTN_NO), UiCtlBtnProc));
    FrameDestroy(box);
}

// A controller lives from its frame's creation to its destruction and hears its messages
// by name; the frame's other classes still get every message.
namespace {

std::string s_heard;

class CTestCtl : public UiCtl {
public:
    void OnCreateFirst(void*) override { s_heard += "first "; }
    void OnCreate(void* p1, uint32_t) override {
        s_heard += "create " + std::to_string(**(const uint32_t* const*)p1) + " ";
    }
    void OnTimer(void* p1) override { s_heard += "timer " + std::to_string(((FrameTimerMsg*)p1)->timerId) + " "; }
    void OnDestroy() override { s_heard += "destroy "; }
    ~CTestCtl() override { s_heard += "freed "; }
};

}  // namespace

TEST(UiCtl, ControllerFollowsItsFrame) {
    Dialogs d;
    s_heard.clear();
    d.h.Frames().LogOnly({FRAME_MSG_TIMER});
    d.h.Frames().SetBase(1, 0);
    uint32_t param = 7;
    uint32_t frame = FrameCreate(0, 0, 0, UiCtlInstance<CTestCtl>, &param, nullptr);
    FramePushClass(frame, CFrameHarness::Proc(1), 0);
    FrameDestroy(frame);
    EXPECT_EQ(s_heard, "first create 7 destroy freed ");
    uint32_t timed = FrameCreate(0, 0, 0, UiCtlInstance<CTestCtl>, &param, nullptr);
    s_heard.clear();
    FrameSetTimer(timed, 3, 0.0f);
    d.h.Run(16);
    EXPECT_EQ(s_heard, "timer 3 ");
    FrameDestroy(timed);
}
