#include "Game/Ui/Game/GmHairStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Ui/Game/GmDoll.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The stylist over the real appearance tables (profession 3: 30 hair styles for sex 0, 28 for
// sex 1), the player's appearance in g_fakeUi.playerSummary (the fakes pack 4 bits a field),
// the account's uses in g_fakeGmAction.featuresLeft; the change request reaches the call log.

namespace {

constexpr uint32_t PROFESSION = 3;

uint32_t Look(uint32_t face, uint32_t hairColor, uint32_t hairStyle, uint32_t sex, uint32_t size = 8) {
    return CharCliAppearancePack(GM_HAIR_FIELD_FACE, face) | CharCliAppearancePack(GM_HAIR_FIELD_HAIR_COLOR, hairColor) |
           CharCliAppearancePack(GM_HAIR_FIELD_HAIR_STYLE, hairStyle) |
           CharCliAppearancePack(GM_HAIR_FIELD_PROFESSION, PROFESSION) | CharCliAppearancePack(GM_HAIR_FIELD_SIZE, size) |
           CharCliAppearancePack(GM_HAIR_FIELD_SEX, sex);
}

struct Stylist {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    explicit Stylist(uint32_t appearance, uint32_t styleUses = 1, uint32_t makeoverUses = 0) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.playerSummary.appearance = appearance;
        g_fakeGmAction.featuresLeft[GM_HAIR_FEATURE_STYLE] = styleUses;
        g_fakeGmAction.featuresLeft[GM_HAIR_FEATURE_MAKEOVER] = makeoverUses;
        frame = FrameCreate(0, 0x141, 34, GmHairStyleProc, nullptr, u"HairStyle");
        CallLogTake();
    }
    ~Stylist() {
        if (FrameIsValid(frame)) FrameDestroy(frame);
        CallLogTake();
    }
    bool Open() const { return FrameIsValid(frame) && !FrameIsDestroying(frame); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    uint32_t Item(uint32_t picker, uint32_t index) const {
        return CtlFrameListGetItemFrameId(CtlViewGetPage(FrameGetChild(Child(picker), 0)), index);
    }
    uint32_t Items(uint32_t picker) const {
        uint32_t n = 0;
        while (Item(picker, n)) ++n;
        return n;
    }
    // The index the picker shows selected (the one item tinted as chosen), -1 for none.
    int32_t Selected(uint32_t picker) const {
        int32_t selected = -1;
        for (uint32_t i = 0, n = Items(picker); i < n; ++i) {
            GmDollState doll = {};
            if (GmDollGetState(Item(picker, i), &doll) && doll.tint.argb == GM_HAIR_TINT_SELECTED) {
                EXPECT_EQ(selected, -1) << "two items selected";
                selected = (int32_t)i;
            }
        }
        return selected;
    }
    void Pick(uint32_t picker, uint32_t index) const {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(Item(picker, index)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
    void Click(uint32_t code) const { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    bool ApplyEnabled() const { return FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)); }
    bool CostShown() const { return FrameIsShown(Child(GM_HAIR_CHILD_COST)); }
    std::u16string Cost() const {
        Array<char16_t> text;
        CtlTextMlGetCodedText(Child(GM_HAIR_CHILD_COST), &text);
        return text.Count() ? std::u16string(text.Ptr()) : u"";
    }
};

std::u16string Coded(uint32_t id) { return TextCode(id); }

}  // namespace

// Past a new maximum a choice wraps to 0 when one past it and clamps when further: the gender
// switch shrinks the hair styles from 30 to 28.
TEST(GmHairStyle, TheGenderSwitchWrapsOrClampsTheStyle) {
    struct Case {
        uint32_t picked;
        int32_t after;
    } cases[] = {{28, 0}, {29, 27}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        Stylist s(Look(1, 1, 2, 0));
        EXPECT_EQ(s.Items(GM_HAIR_CHILD_STYLE_PICKER), 30u);
        EXPECT_EQ(s.Selected(GM_HAIR_CHILD_STYLE_PICKER), 2);
        s.Pick(GM_HAIR_CHILD_STYLE_PICKER, c.picked);
        EXPECT_EQ(s.Selected(GM_HAIR_CHILD_STYLE_PICKER), (int32_t)c.picked);
        s.Click(GM_HAIR_CHILD_GENDER);
        EXPECT_EQ(s.Items(GM_HAIR_CHILD_STYLE_PICKER), 28u);
        EXPECT_EQ(s.Selected(GM_HAIR_CHILD_STYLE_PICKER), c.after);
        // Back to the own sex: the style stays where the switch put it.
        s.Click(GM_HAIR_CHILD_GENDER);
        EXPECT_EQ(s.Items(GM_HAIR_CHILD_STYLE_PICKER), 30u);
        EXPECT_EQ(s.Selected(GM_HAIR_CHILD_STYLE_PICKER), c.after);
        // The figures fade in over their second and stop.
        for (int step = 0; step < 120; ++step) IFrame::FrameTimersAdvance(0.01f);
        GmDollState doll = {};
        ASSERT_TRUE(GmDollGetState(s.Child(GM_HAIR_CHILD_PREVIEW), &doll));
        EXPECT_FLOAT_EQ(doll.opacity, 1.0f);
    }
}

// Hair colours are shown on a style that shows them: profession 3, sex 0, style 5 previews
// style 3; the other pickers keep the player's style.
TEST(GmHairStyle, HairColoursPreviewWithAStyleThatShowsThem) {
    Stylist s(Look(1, 1, 5, 0));
    GmDollState doll = {};
    ASSERT_TRUE(GmDollGetState(s.Item(GM_HAIR_CHILD_COLOR_PICKER, 4), &doll));
    EXPECT_EQ(CharCliAppearanceUnpack(GM_HAIR_FIELD_HAIR_STYLE, doll.appearance), 3u);
    EXPECT_EQ(CharCliAppearanceUnpack(GM_HAIR_FIELD_HAIR_COLOR, doll.appearance), 4u);
    ASSERT_TRUE(GmDollGetState(s.Item(GM_HAIR_CHILD_FACE_PICKER, 4), &doll));
    EXPECT_EQ(CharCliAppearanceUnpack(GM_HAIR_FIELD_HAIR_STYLE, doll.appearance), 5u);
    EXPECT_EQ(CharCliAppearanceUnpack(GM_HAIR_FIELD_FACE, doll.appearance), 4u);
    struct Case {
        uint32_t profession, sex, style, shown;
    } cases[] = {{3, 0, 5, 3}, {3, 0, 9, 9}, {3, 1, 5, 5}, {1, 0, 21, 3}, {4, 0, 19, 15}, {9, 0, 3, 2}, {9, 1, 3, 3}};
    for (const Case& c : cases) EXPECT_EQ(GmHairStyleFixHairForColor(c.profession, c.sex, c.style), c.shown);
}

// Apply and the cost line follow a pending change; back to the own look nothing is pending.
TEST(GmHairStyle, NoChangeDisablesApply) {
    Stylist s(Look(1, 1, 2, 0));
    EXPECT_FALSE(s.ApplyEnabled());
    EXPECT_FALSE(s.CostShown());
    s.Pick(GM_HAIR_CHILD_FACE_PICKER, 6);
    EXPECT_TRUE(s.ApplyEnabled());
    EXPECT_TRUE(s.CostShown());
    EXPECT_EQ(s.Cost(), Coded(GM_HAIR_TEXT_COST));
    s.Pick(GM_HAIR_CHILD_FACE_PICKER, 1);
    EXPECT_FALSE(s.ApplyEnabled());
    EXPECT_FALSE(s.CostShown());
    // The sex alone is a change, and a makeover's.
    s.Click(GM_HAIR_CHILD_GENDER);
    EXPECT_TRUE(s.ApplyEnabled());
    EXPECT_EQ(s.Cost(), Coded(GM_HAIR_TEXT_COST_MAKEOVER));
}

// Apply asks first when the service has uses left and sends the composed look on yes; without
// uses it only says so.
TEST(GmHairStyle, ApplyAsksThenSendsTheComposedLook) {
    {
        Stylist s(Look(1, 1, 2, 0));
        s.Pick(GM_HAIR_CHILD_FACE_PICKER, 6);
        s.Click(GM_HAIR_CHILD_APPLY);
        const uint32_t box = s.Child(GM_HAIR_CHILD_CONFIRM);
        ASSERT_NE(box, 0u);
        for (const std::string& call : CallLogTake()) EXPECT_EQ(call.rfind("ChangeAppearance", 0), std::string::npos);
        FrameNotifyParent(box, DLG_MSG_NOTIFY_YES, nullptr, nullptr);
        char expected[40];
        std::snprintf(expected, sizeof(expected), "ChangeAppearance(0x%x)", Look(6, 1, 2, 0));
        const std::vector<std::string> calls = CallLogTake();
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string(expected)), calls.end()) << ::testing::PrintToString(calls);
        EXPECT_FALSE(s.Open());
    }
    {
        Stylist s(Look(1, 1, 2, 0), 0, 0);
        s.Pick(GM_HAIR_CHILD_FACE_PICKER, 6);
        s.Click(GM_HAIR_CHILD_APPLY);
        const uint32_t box = s.Child(GM_HAIR_CHILD_CONFIRM);
        ASSERT_NE(box, 0u);
        FrameNotifyParent(box, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
        for (const std::string& call : CallLogTake()) EXPECT_EQ(call.rfind("ChangeAppearance", 0), std::string::npos);
        EXPECT_TRUE(s.Open());
    }
}

// Random stays inside every choice's range.
TEST(GmHairStyle, RandomStaysInRange) {
    Stylist s(Look(1, 1, 2, 0));
    for (int i = 0; i < 20; ++i) {
        s.Click(GM_HAIR_CHILD_RANDOM);
        for (uint32_t picker : {GM_HAIR_CHILD_STYLE_PICKER, GM_HAIR_CHILD_COLOR_PICKER, GM_HAIR_CHILD_FACE_PICKER,
                                GM_HAIR_CHILD_SKIN_PICKER})
            EXPECT_GE(s.Selected(picker), 0);
    }
}

// A picker's small figures stand in one row, each a square as high as the row: they ask for
// no size of their own, and stacked as lines they had none and the picker showed no choice.
TEST(GmHairStyle, PickerChoicesStandInOneRowOfSquares) {
    Stylist s(Look(0, 0, 0, 0));
    const uint32_t picker = s.Child(GM_HAIR_CHILD_STYLE_PICKER);
    const MathVec2 at = {0.0f, 0.0f}, size = {328.0f, 72.0f};
    const MathVec2 window = {600.0f, 460.0f};
    FrameSetRect(s.frame, &at, &window);
    FrameSetRect(picker, &at, &size);
    FrameSetRect(FrameGetChild(picker, 0), &at, &size);
    s.h.Run(16);
    ASSERT_GE(s.Items(GM_HAIR_CHILD_STYLE_PICKER), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        MathVec2 offset{}, itemSize{};
        FrameGetPlacement(s.Item(GM_HAIR_CHILD_STYLE_PICKER, i), &offset, &itemSize, nullptr, nullptr);
        EXPECT_GT(itemSize.y, 0.0f) << i;
        EXPECT_EQ(itemSize.x, itemSize.y) << i;
        EXPECT_EQ(offset.x, itemSize.x * (float)i) << i;
        EXPECT_EQ(offset.y, 0.0f) << i;
    }
}
