#include "Game/Ui/Game/GmMercenaryRoster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Pregame/UiChDialog.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmMercenaryReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The mercenary roster over the mercenary heroes' looks as knobs: what each slot offers, the
// chatter, the changes it asks of the character client (logged by the fake, which records
// them as the client does) and what its figures are told.

namespace {

constexpr uint32_t FIRST_HERO = 28;
constexpr uint32_t OWN_APPEARANCE = 0x1234, MIRA = 0x5678;

std::vector<std::string> Changes() {
    std::vector<std::string> out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Mercenary", 0) == 0) out.push_back(call);
    return out;
}

std::u16string Coded(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? std::u16string(coded.Ptr()) : std::u16string();
}

// Frame messages below the controls' own go by the frame system's record path.
void Send(uint32_t frame, uint32_t msg, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, p1, nullptr);
}

struct Roster {
    CFrameDriverHarness h;
    uint32_t parent = 0, frame = 0;
    explicit Roster(std::initializer_list<uint32_t> features = {1, 1, 1}) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmMercenary = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        uint32_t id = GM_MERCENARY_FEATURES[0];
        for (uint32_t count : features) g_fakeGmAction.features[id++] = count;
        g_fakeUi.playerSummary.appearance = OWN_APPEARANCE;
        g_fakeGmMercenary.ownLook = FakeGmMercenaryLook(OWN_APPEARANCE, nullptr, {0x20011});
    }
    ~Roster() {
        if (parent) FrameDestroy(parent);
        CallLogTake();
    }
    void Open() {
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        frame = FrameCreate(parent, 0, 0, GmMercenaryRosterProc, nullptr, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    bool Enabled(uint32_t code) const { return FrameIsEnabled(Child(code)); }
    bool Shown(uint32_t code) const { return FrameIsShown(Child(code)); }
    std::u16string Info() const { return Coded(Child(GM_MERCENARY_CHILD_INFO)); }
    void Click(uint32_t code) const { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    uint32_t List() const {
        return CtlViewGetPage(FrameGetChild(Child(GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_PICKER_CHILD_ICONS));
    }
    uint32_t Icon(uint32_t slot) const { return CtlFrameListGetItemFrameId(List(), slot); }
    void ClickIcon(uint32_t slot) const {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        Send(Icon(slot), FRAME_MSG_MOUSE_DOWN, &m);
    }
    void Spin(uint32_t notifyId) const {
        FrameNotifyMsg n = {Child(GM_MERCENARY_CHILD_SPINNER), GM_MERCENARY_CHILD_SPINNER, notifyId, nullptr, nullptr};
        Send(frame, FRAME_MSG_NOTIFY, &n);
    }
    static GmDollState Doll(uint32_t f) {
        GmDollState doll = {};
        EXPECT_TRUE(GmDollGetState(f, &doll));
        return doll;
    }
};

}  // namespace

// The three features add up to the slots, at most eight; the picker holds one icon a slot.
TEST(GmMercenaryRoster, SlotsAreTheFeaturesUpToEight) {
    struct Case {
        uint32_t a, b, c, slots;
    } const CASES[] = {{0, 0, 0, 0}, {1, 2, 0, 3}, {3, 3, 2, 8}, {3, 3, 4, 8}, {0, 0, 0xFFFFFFFF, 8}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.a + c.b + c.c);
        Roster r({c.a, c.b, c.c});
        EXPECT_EQ(GmMercenarySlotCount(), c.slots);
        r.Open();
        for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(r.Icon(slot) != 0, slot < c.slots) << slot;
    }
}

// The chatter wraps both ways; the cost text names it.
TEST(GmMercenaryRoster, ChatterWraps) {
    EXPECT_EQ(GmMercenaryChatterStep(0, -1), 13u);
    EXPECT_EQ(GmMercenaryChatterStep(13, 1), 0u);
    EXPECT_EQ(GmMercenaryChatterStep(4, 1), 5u);
    EXPECT_EQ(GmMercenaryChatterText(9), 93879u);
    EXPECT_EQ(GmMercenaryChatterText(10), 93927u);
    Roster r;
    r.Open();
    EXPECT_EQ(Coded(r.Child(GM_MERCENARY_CHILD_COST)), std::u16string(TextCode(93735)));
    r.Spin(CTL_SCROLL_NOTIFY_LINE_INC);  // the down arrow
    EXPECT_EQ(Coded(r.Child(GM_MERCENARY_CHILD_COST)), std::u16string(TextCode(93911)));
    r.Spin(CTL_SCROLL_NOTIFY_LINE_DEC);
    r.Spin(CTL_SCROLL_NOTIFY_LINE_DEC);
    EXPECT_EQ(Coded(r.Child(GM_MERCENARY_CHILD_COST)), std::u16string(TextCode(93751)));
}

// An empty slot takes the current look with the chosen chatter, sent as the client sends it;
// the slot then offers the clearing.
TEST(GmMercenaryRoster, EmptySlotTakesTheCurrentLook) {
    Roster r;
    r.Open();
    EXPECT_EQ(r.Info(), std::u16string(TextCode(GM_MERCENARY_TEXT_FREE)));
    EXPECT_TRUE(r.Enabled(GM_MERCENARY_CHILD_RANDOM));
    EXPECT_FALSE(r.Enabled(GM_MERCENARY_CHILD_APPLY));
    EXPECT_TRUE(r.Shown(GM_MERCENARY_CHILD_SPINNER));
    r.Spin(CTL_SCROLL_NOTIFY_LINE_DEC);
    r.Spin(CTL_SCROLL_NOTIFY_LINE_DEC);
    r.Click(GM_MERCENARY_CHILD_RANDOM);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"MercenarySet(28, 2)"}));
    EXPECT_EQ(r.Info(),
              std::u16string(TextCodeFormat(GM_MERCENARY_TEXT_OCCUPIED, TEXT_PARAM_STR1, u"Own Name", TEXT_PARAM_END)));
    EXPECT_FALSE(r.Enabled(GM_MERCENARY_CHILD_RANDOM));
    EXPECT_TRUE(r.Enabled(GM_MERCENARY_CHILD_APPLY));
    EXPECT_FALSE(r.Shown(GM_MERCENARY_CHILD_SPINNER));
    EXPECT_FALSE(r.Shown(GM_MERCENARY_CHILD_COST));
    EXPECT_EQ(Roster::Doll(r.Child(GM_MERCENARY_CHILD_PREVIEW)).appearance, OWN_APPEARANCE);
    EXPECT_EQ(Roster::Doll(r.Icon(0)).appearance, OWN_APPEARANCE);
    // The same look is never given twice: the next empty slot cannot take it.
    r.ClickIcon(1);
    EXPECT_EQ(r.Info(), std::u16string(TextCode(GM_MERCENARY_TEXT_TAKEN)));
    EXPECT_FALSE(r.Enabled(GM_MERCENARY_CHILD_RANDOM));
    EXPECT_FALSE(r.Shown(GM_MERCENARY_CHILD_SPINNER));
    r.Click(GM_MERCENARY_CHILD_RANDOM);
    EXPECT_TRUE(Changes().empty());
}

// An account without slots is shown the first slot but cannot fill it.
TEST(GmMercenaryRoster, NoSlotsNoChange) {
    Roster r({0, 0, 0});
    r.Open();
    EXPECT_FALSE(r.Enabled(GM_MERCENARY_CHILD_RANDOM));
    r.Click(GM_MERCENARY_CHILD_RANDOM);
    EXPECT_TRUE(Changes().empty());
}

// An occupied slot is cleared only after its name is typed; the icon one past the last
// stands for the first slot.
TEST(GmMercenaryRoster, OccupiedSlotClearsAfterItsNameIsTyped) {
    Roster r;
    g_fakeGmMercenary.looks[FIRST_HERO + 2] = FakeGmMercenaryLook(MIRA, u"Mira Sol", {0x10022});
    r.Open();
    r.ClickIcon(2);
    EXPECT_EQ(r.Info(),
              std::u16string(TextCodeFormat(GM_MERCENARY_TEXT_OCCUPIED, TEXT_PARAM_STR1, u"Mira Sol", TEXT_PARAM_END)));
    EXPECT_TRUE(r.Enabled(GM_MERCENARY_CHILD_APPLY));
    EXPECT_FALSE(r.Enabled(GM_MERCENARY_CHILD_RANDOM));
    r.Click(GM_MERCENARY_CHILD_APPLY);
    const uint32_t dialog = r.Child(GM_MERCENARY_CHILD_CONFIRM);
    ASSERT_NE(dialog, 0u);
    Array<char16_t> question;
    CtlTextGetCodedText(FrameGetChild(dialog, UI_CH_DELETE_TEXT), &question);
    EXPECT_EQ(std::u16string(question.Ptr()),
              std::u16string(TextCodeFormat(GM_MERCENARY_TEXT_CONFIRM, TEXT_PARAM_STR1, u"Mira Sol", TEXT_PARAM_END)));
    const uint32_t edit = FrameGetChild(dialog, UI_CH_DELETE_EDIT), ok = FrameGetChild(dialog, UI_CH_DELETE_OK);
    CtlEditSetText(edit, u"Mira");
    FrameNotifyParent(edit, 7, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(ok));
    CtlEditSetText(edit, u"mira  sol");
    FrameNotifyParent(edit, 7, nullptr, nullptr);
    ASSERT_TRUE(FrameIsEnabled(ok));
    // Another slot chosen meanwhile: the confirmed name is not the chosen slot's.
    r.ClickIcon(0);
    FrameSendMsg(ok, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(r.Child(GM_MERCENARY_CHILD_CONFIRM), 0u);
    r.ClickIcon(2);
    r.Click(GM_MERCENARY_CHILD_APPLY);
    const uint32_t again = r.Child(GM_MERCENARY_CHILD_CONFIRM);
    ASSERT_NE(again, 0u);
    CtlEditSetText(FrameGetChild(again, UI_CH_DELETE_EDIT), u"Mira Sol");
    FrameNotifyParent(FrameGetChild(again, UI_CH_DELETE_EDIT), 7, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(again, UI_CH_DELETE_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"MercenaryClear(30)"}));
    EXPECT_EQ(r.Child(GM_MERCENARY_CHILD_CONFIRM), 0u);
    EXPECT_EQ(r.Info(), std::u16string(TextCode(GM_MERCENARY_TEXT_FREE)));
    // The picker's index past its icons selects the first slot.
    FrameNotifyMsg past = {r.Child(GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_CHILD_PICKER, GM_MERCENARY_NOTIFY_CLICK,
                           (void*)(uintptr_t)3, nullptr};
    Send(r.frame, FRAME_MSG_NOTIFY, &past);
    GmDollState icon = Roster::Doll(r.Icon(0));
    EXPECT_EQ(icon.tint.argb, GM_MERCENARY_COLOR_ICON_SELECTED);
    EXPECT_EQ(Roster::Doll(r.Icon(2)).tint.argb, GM_MERCENARY_COLOR_ICON);
}

// An empty slot's preview is the current character without its weapons, wearing a costume
// only where the character shows it; an occupied slot wears only the mercenary's own look.
TEST(GmMercenaryRoster, PreviewOfAnEmptySlotIsTheCurrentCharacterUnarmed) {
    Roster r;
    g_fakeGmAction.wornSlots = {{0, 70}, {1, 71}, {2, 72}, {6, 76}, {7, 77}, {8, 78}};
    g_fakeGmAction.visibility = 0x10;  // the body costume shows, the head costume does not
    g_fakeGmMercenary.looks[FIRST_HERO + 1] = FakeGmMercenaryLook(MIRA, u"Mira Sol", {0x10022});
    r.Open();
    GmDollState doll = Roster::Doll(r.Child(GM_MERCENARY_CHILD_PREVIEW));
    EXPECT_EQ(doll.appearance, OWN_APPEARANCE);
    const uint32_t WORN[9] = {0, 0, 72, 0, 0, 0, 76, 77, 0};
    for (uint32_t slot = 0; slot < 9; ++slot) EXPECT_EQ(doll.items[slot].itemId, WORN[slot]) << slot;
    EXPECT_FLOAT_EQ(doll.opacity, 0.0f);
    EXPECT_EQ(doll.camera.rotate, 1u);
    EXPECT_EQ(doll.tint.argb, GM_MERCENARY_COLOR_PREVIEW);
    r.ClickIcon(1);
    doll = Roster::Doll(r.Child(GM_MERCENARY_CHILD_PREVIEW));
    EXPECT_EQ(doll.appearance, MIRA);
    for (uint32_t slot = 0; slot < 9; ++slot) EXPECT_EQ(doll.items[slot].itemId, 0u) << slot;
}

// The figures fade in over a second; an empty slot's icon stays clear.
TEST(GmMercenaryRoster, OccupiedIconsFadeIn) {
    Roster r;
    g_fakeGmMercenary.looks[FIRST_HERO + 1] = FakeGmMercenaryLook(MIRA, u"Mira Sol");
    r.Open();
    const uint32_t picker = r.Child(GM_MERCENARY_CHILD_PICKER);
    EXPECT_FLOAT_EQ(Roster::Doll(r.Icon(1)).opacity, 0.0f);
    FrameTimerMsg step = {1, 0.25f};
    Send(picker, FRAME_MSG_TIMER, &step);
    EXPECT_FLOAT_EQ(Roster::Doll(r.Icon(1)).opacity, 0.25f);
    EXPECT_FLOAT_EQ(Roster::Doll(r.Icon(0)).opacity, 0.0f);
    step.elapsed = 5.0f;  // a stall ends the fade at full
    Send(picker, FRAME_MSG_TIMER, &step);
    EXPECT_FLOAT_EQ(Roster::Doll(r.Icon(1)).opacity, 1.0f);
    EXPECT_FLOAT_EQ(Roster::Doll(r.Icon(2)).opacity, 0.0f);
}
