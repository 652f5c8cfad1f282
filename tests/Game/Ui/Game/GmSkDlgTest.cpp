/*
 * Checks the capture, placement and tome dialogs against fakes for the data they read and the
 * requests they send. A DlgKit resets the fakes, the test sets what is known, unlocked or on the
 * bar, and only then does Make create the dialog. The tests go on to select skills, press buttons
 * or broadcast messages, and read back button states, texts and the log of requests. The fakes are
 * globals, so the reset in each kit keeps one test's settings out of the next.
 */
#include "Game/Ui/Game/GmSkDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkDlgReads.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

// The skill capture, placement and tome dialogs: what each sends the game server for each
// way out, and what enables their buttons.

namespace {

constexpr uint32_t DIALOG_CODE = 63, AGENT = 7, BOSS = 40;

// Walks the skill table upwards from 1, so the result is ascending and without duplicates. It is
// shorter than count when too few skills match, so a caller that needs an exact number has to
// check the size.
std::vector<uint32_t> FindSkills(const std::function<bool(const ConstSkill&)>& want, size_t count) {
    std::vector<uint32_t> out;
    for (uint32_t s = 1; s < SKILLS && out.size() < count; ++s)
        if (want(*ConstSkillGet(s))) out.push_back(s);
    return out;
}

struct DlgKit {
    GmHudKit::Hud hud;
    uint32_t dialog = 0;
    DlgKit() {
        FakeGmSkReset();
        FakeSkListReset();
        FakeSkDlgReset();
        g_fakeUiPrefs = {};
        g_fakeSkDlg.controlled = AGENT;
        g_fakeSkList.controlled = AGENT;
    }
    ~DlgKit() {
        if (Open()) FrameDestroy(dialog);
    }
    // Sets a fixed size and runs a layout so that the children are placed before a test looks at
    // them. It can be called again on the same kit once the earlier dialog is gone.
    void Make(FrameProc proc, const void* create) {
        dialog = FrameCreate(hud.parent, 0, DIALOG_CODE, proc, (void*)create, nullptr);
        const MathVec2 at = {0.0f, 0.0f}, size = {400.0f, 500.0f};
        FrameSetRect(dialog, &at, &size);
        FrameLayoutRun();
    }
    // Looks the dialog up by its code under the parent, because the stored id is not cleared when
    // the dialog closes itself. The destructor relies on this to avoid destroying a stale id.
    bool Open() const { return FrameGetChild(hud.parent, DIALOG_CODE) != 0; }
    uint32_t Child(uint32_t code) const { return FrameGetChild(dialog, code); }
    void Select(uint32_t listCode, uint32_t skill) {
        FrameSendMsg(Child(listCode), GM_CTL_SKILL_LIST_MSG_SELECT, (void*)(uintptr_t)skill, nullptr);
    }
    void Press(uint32_t code) { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // The count is tested before the first character, so a text that was never set gives an empty
    // string rather than a read past the end.
    std::string Text(uint32_t code) const {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(Child(code), &coded);
        return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
    }
    std::vector<std::string> Sent() const { return g_fakeSkDlg.sent; }
};

bool Normal(const ConstSkill& r) { return r.profession && !(r.flags & SKILLFLAG_ELITE); }

}  // namespace

TEST(GmSkCapture, AnOfferOfKnownSkillsNeverEnablesTheCapture) {
    DlgKit kit;
    const std::vector<uint32_t> skills = FindSkills(Normal, 2);
    ASSERT_EQ(skills.size(), 2u);
    g_fakeSkDlg.known = {skills[0], skills[1]};
    const uint32_t bosses[] = {BOSS};
    const GmSkCaptureCreate create = {1, bosses, 2, skills.data()};
    kit.Make(GmSkCaptureProc, &create);
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // 866 and ignores whatever follows.
    EXPECT_EQ(kit.Text(GM_SK_CAPTURE_CHILD_STATUS).rfind("866", 0), 0u) << kit.Text(GM_SK_CAPTURE_CHILD_STATUS);
    for (uint32_t skill : skills) {
        kit.Select(GM_SK_CAPTURE_CHILD_LIST, skill);
        EXPECT_FALSE(FrameIsEnabled(kit.Child(GM_SK_CAPTURE_CHILD_CAPTURE)));
    }
}

TEST(GmSkCapture, StatusTextsByOffer) {
    const std::vector<uint32_t> skills = FindSkills(Normal, 1);
    ASSERT_EQ(skills.size(), 1u);
    const uint32_t bosses[] = {BOSS};
    // The skill pointer is the same in both rounds and only the count changes: none offered must
    // give a text starting with 867, one unknown skill a text starting with 865.
    for (uint32_t offered : {0u, 1u}) {
        DlgKit kit;
        const GmSkCaptureCreate create = {1, bosses, offered, skills.data()};
        kit.Make(GmSkCaptureProc, &create);
        EXPECT_EQ(kit.Text(GM_SK_CAPTURE_CHILD_STATUS).rfind(offered ? "865" : "867", 0), 0u);
    }
}

TEST(GmSkCapture, ANewSkillIsCapturedAndLearningItGreysIt) {
    DlgKit kit;
    const std::vector<uint32_t> skills = FindSkills(Normal, 2);
    ASSERT_EQ(skills.size(), 2u);
    g_fakeSkDlg.known = {skills[0]};
    const uint32_t bosses[] = {BOSS, BOSS + 1};
    const GmSkCaptureCreate create = {2, bosses, 2, skills.data()};
    kit.Make(GmSkCaptureProc, &create);
    kit.Select(GM_SK_CAPTURE_CHILD_LIST, skills[1]);
    EXPECT_TRUE(FrameIsEnabled(kit.Child(GM_SK_CAPTURE_CHILD_CAPTURE)));

    // Learnt meanwhile (another capture): the entry turns known and the button gives way.
    // The next offer finds it unknown again and captures it.
    const uint32_t learned[] = {skills[1], 0, 0xFFFFFFFF};
    FrameBroadcastMsg(UI_MSG_SKILL_LEARNED, (void*)learned, nullptr);
    kit.Select(GM_SK_CAPTURE_CHILD_LIST, skills[1]);
    EXPECT_FALSE(FrameIsEnabled(kit.Child(GM_SK_CAPTURE_CHILD_CAPTURE)));

    FrameDestroy(kit.dialog);
    kit.Make(GmSkCaptureProc, &create);
    kit.Select(GM_SK_CAPTURE_CHILD_LIST, skills[1]);
    kit.Press(GM_SK_CAPTURE_CHILD_CAPTURE);
    // The log covers both dialogs of this kit, so the single entry also shows that destroying the
    // first one sent no cancel.
    EXPECT_EQ(kit.Sent(), std::vector<std::string>{"Capture(" + std::to_string(skills[1]) + ")"});
    EXPECT_FALSE(kit.Open());
}

TEST(GmSkCapture, EveryOtherWayOutDeclines) {
    const std::vector<uint32_t> skills = FindSkills(Normal, 1);
    const uint32_t bosses[] = {BOSS};
    const GmSkCaptureCreate create = {1, bosses, 1, skills.data()};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        DlgKit kit;
        kit.Make(GmSkCaptureProc, &create);
        if (way == 0) kit.Press(GM_SK_CAPTURE_CHILD_CANCEL);
        else if (way == 1) FrameClose(kit.dialog);
        else FrameBroadcastMsg(UI_MSG_SKILL_CAPTURE_END, nullptr, nullptr);
        EXPECT_FALSE(kit.Open());
        // The server's own end of the offer needs no answer.
        EXPECT_EQ(kit.Sent(), way == 2 ? std::vector<std::string>{} : std::vector<std::string>{"CaptureCancel()"});
    }
}

TEST(GmSkCaptureDeathTest, AnOfferWithoutABossIsAProgrammingError) {
    // The threadsafe style runs the test again in a new process instead of executing the statement
    // right after a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DlgKit kit;
    const GmSkCaptureCreate create = {0, nullptr, 0, nullptr};
    EXPECT_DEATH(kit.Make(GmSkCaptureProc, &create), "createParam.bossCount");
}

TEST(GmSkPlace, TheChosenSlotIsSentAndTheNewSkillFloatsAboveIt) {
    DlgKit kit;
    const std::vector<uint32_t> skills = FindSkills(Normal, 2);
    g_fakeSkDlg.bar[2] = skills[0];
    const uint32_t create[] = {skills[1]};
    kit.Make(GmSkPlaceProc, create);
    const uint32_t equip = kit.Child(GM_SK_PLACE_CHILD_EQUIP), fresh = kit.Child(GM_SK_PLACE_CHILD_NEW_SKILL);
    // Until a slot is chosen there is nothing to send and no icon to float above, so both start
    // off.
    EXPECT_FALSE(FrameIsEnabled(equip));
    EXPECT_FALSE(FrameIsShown(fresh));
    for (uint32_t slot = 0; slot < GM_SK_PLACE_SLOTS; ++slot) {  // where the dialog's form puts them
        const MathVec2 at = {10.0f + 40.0f * slot, 50.0f}, size = {36.0f, 36.0f};
        FrameSetRect(kit.Child(GM_SK_PLACE_CHILD_ICON_FIRST + slot), &at, &size);
    }
    FrameLayoutRun();

    // Hands the dialog the notification for a mouse press on an icon. The layout run afterwards is
    // needed because floatsAbove reads where the new skill's icon was placed.
    auto choose = [&](uint32_t slot) {
        const uint32_t icon = kit.Child(GM_SK_PLACE_CHILD_ICON_FIRST + slot);
        FrameNotifyMsg press = {icon, GM_SK_PLACE_CHILD_ICON_FIRST + slot, FRAME_NOTIFY_MOUSE_DOWN, nullptr, nullptr};
        IFrame::FrameSendRecord(IFrame::FrameFromId(kit.dialog), FRAME_MSG_NOTIFY, &press, nullptr);
        FrameLayoutRun();
    };
    // The chosen icon is recognised by the existence of its layer 5 child, which must be gone
    // again once another slot is chosen.
    auto marked = [&](uint32_t slot) {
        return FrameGetChild(kit.Child(GM_SK_PLACE_CHILD_ICON_FIRST + slot), GM_CTL_SK_IMAGE_CHILD_LAYER_5) != 0;
    };
    // y grows upwards here, so above means the icon's y plus its height plus a gap of 2. Slot 2 is
    // placed at (90, 50) with size 36, so the new skill has to be at (90, 88) and 36 wide.
    auto floatsAbove = [&](uint32_t slot) {
        MathVec2 iconAt = {}, iconSize = {}, at = {}, size = {};
        FrameGetPlacement(kit.Child(GM_SK_PLACE_CHILD_ICON_FIRST + slot), &iconAt, &iconSize, nullptr, nullptr);
        FrameGetPlacement(fresh, &at, &size, nullptr, nullptr);
        return iconSize.x > 0.0f && at.x == iconAt.x && at.y == iconAt.y + iconSize.y + 2.0f && size.x == iconSize.x;
    };
    choose(2);
    choose(2);  // the same slot again keeps it chosen
    EXPECT_TRUE(marked(2));
    EXPECT_TRUE(FrameIsEnabled(equip));
    EXPECT_TRUE(FrameIsShown(fresh));
    EXPECT_TRUE(floatsAbove(2));
    choose(5);
    EXPECT_FALSE(marked(2));
    EXPECT_TRUE(marked(5));
    EXPECT_TRUE(floatsAbove(5));
    kit.Press(GM_SK_PLACE_CHILD_EQUIP);
    EXPECT_EQ(kit.Sent(), std::vector<std::string>{"Place(5)"});
    EXPECT_FALSE(kit.Open());
}

// A hovered placement icon comes forward and grows a tenth of its size on every side.
TEST(GmSkPlace, AHoveredIconGrows) {
    DlgKit kit;
    const std::vector<uint32_t> skills = FindSkills(Normal, 1);
    const uint32_t create[] = {skills[0]};
    kit.Make(GmSkPlaceProc, create);
    const uint32_t icon = kit.Child(GM_SK_PLACE_CHILD_ICON_FIRST);
    // Width and height differ so that each axis shows its own tenth: 4 units left and right, 3
    // units top and bottom.
    const MathVec2 at = {10.0f, 50.0f}, size = {40.0f, 30.0f};
    FrameSetRect(icon, &at, &size);
    FrameLayoutRun();
    MathRect before = {}, hovered = {}, after = {};
    FrameGetInsets(&before, icon);
    IFrame::FrameSendRecord(IFrame::FrameFromId(icon), FRAME_MSG_MOUSE_FOCUS, (void*)1, nullptr);
    FrameLayoutRun();
    FrameGetInsets(&hovered, icon);
    // Insets are measured inwards from the parent's edges, so an icon that grows has smaller ones
    // on all four sides; 4 less at both left and right makes it 48 wide.
    EXPECT_FLOAT_EQ(hovered.x0, before.x0 - 4.0f);
    EXPECT_FLOAT_EQ(hovered.x1, before.x1 - 4.0f);
    EXPECT_FLOAT_EQ(hovered.y0, before.y0 - 3.0f);
    EXPECT_FLOAT_EQ(hovered.y1, before.y1 - 3.0f);
    IFrame::FrameSendRecord(IFrame::FrameFromId(icon), FRAME_MSG_MOUSE_FOCUS, nullptr, nullptr);
    FrameLayoutRun();
    FrameGetInsets(&after, icon);
    EXPECT_FLOAT_EQ(after.x0, before.x0);
    EXPECT_FLOAT_EQ(after.y1, before.y1);
}

TEST(GmSkPlace, CancelOrCloseSendsNoPosition) {
    const std::vector<uint32_t> skills = FindSkills(Normal, 1);
    const uint32_t create[] = {skills[0]};
    for (bool cancel : {true, false}) {
        DlgKit kit;
        kit.Make(GmSkPlaceProc, create);
        if (cancel) kit.Press(GM_SK_PLACE_CHILD_CANCEL);
        else FrameClose(kit.dialog);
        // -1 stands for no slot chosen, and closing the dialog must send it just as Cancel does.
        EXPECT_EQ(kit.Sent(), std::vector<std::string>{"Place(-1)"});
    }
}

TEST(GmSkTome, ListsTheUnlockedSkillsOfItsKindAndTeachesANewOne) {
    DlgKit kit;
    // The profession comes from the skill table, not from a constant, so the test follows the
    // data; at(0) throws if there is no normal skill.
    const uint32_t profession = ConstSkillGet(FindSkills(Normal, 1).at(0))->profession;
    const std::vector<uint32_t> normal =
        FindSkills([&](const ConstSkill& r) { return Normal(r) && r.profession == profession; }, 2);
    ASSERT_EQ(normal.size(), 2u);
    // May come back empty if the profession has no elite skill; the elite checks below are then
    // skipped.
    const std::vector<uint32_t> elite =
        FindSkills([&](const ConstSkill& r) { return r.profession == profession && (r.flags & SKILLFLAG_ELITE); }, 1);
    const std::vector<uint32_t> other = FindSkills([&](const ConstSkill& r) { return r.profession != profession; }, 1);
    g_fakeSkDlg.unlocked = {normal[0], normal[1], other[0]};
    if (!elite.empty()) g_fakeSkDlg.unlocked.insert(elite[0]);
    g_fakeSkDlg.known = {normal[0]};
    // 900 is the tome's item id, which comes back in UseTome. With 0 as the last field the list is
    // expected to leave out the elite skill although it is unlocked.
    const GmSkTomeCreate create = {900, profession, 0};
    kit.Make(GmSkTomeProc, &create);
    const uint32_t list = kit.Child(GM_SK_TOME_CHILD_LIST);
    auto copies = [&](uint32_t skill) {
        uint32_t n = 0;
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &n);
        return n;
    };
    // A known skill stays in the list although it cannot be learnt again; the Use button refuses
    // it, not the list.
    EXPECT_EQ(copies(normal[0]), 1u);
    EXPECT_EQ(copies(other[0]), 0u);
    if (!elite.empty()) {
        EXPECT_EQ(copies(elite[0]), 0u);
    }

    kit.Select(GM_SK_TOME_CHILD_LIST, normal[0]);
    EXPECT_FALSE(FrameIsEnabled(kit.Child(GM_SK_TOME_CHILD_USE)));
    kit.Select(GM_SK_TOME_CHILD_LIST, normal[1]);
    EXPECT_TRUE(FrameIsEnabled(kit.Child(GM_SK_TOME_CHILD_USE)));
    // A refill (the account unlocked another skill) keeps the choice.
    FrameBroadcastMsg(UI_MSG_UNLOCKS_RESET, nullptr, nullptr);
    // Zeroed first, so a selection lost in the refill shows up as skill 0 instead of a stale
    // value.
    GmCtlSkListEntryRec rec = {};
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &rec);
    EXPECT_EQ(rec.skillId, normal[1]);
    kit.Press(GM_SK_TOME_CHILD_USE);
    EXPECT_EQ(kit.Sent(), std::vector<std::string>{"UseTome(900," + std::to_string(normal[1]) + ")"});
    EXPECT_FALSE(kit.Open());
}

TEST(GmSkTome, ClosesWhenItsTomeOrItsProfessionGoes) {
    const uint32_t profession = 2;
    struct Case {
        const char* what;
        uint32_t msg;
        std::vector<uint32_t> words;
        bool closes;
    };
    // In the item rows the second word is the item id, compared with the tome's 900. In the
    // profession rows the words are the agent and its two professions: {AGENT, 3, 2} still
    // contains the tome's profession 2 and keeps the dialog open, while {AGENT, 3, 4} does not and
    // closes it.
    const Case cases[] = {
        {"another item changed", UI_MSG_ITEM_ICON_CHANGED, {1, 901, 0, 0}, false},
        {"the tome changed", UI_MSG_ITEM_ICON_CHANGED, {1, 900, 0, 0}, true},
        {"the profession kept as secondary", UI_MSG_AGENT_PROFESSION_CHANGED, {AGENT, 3, profession}, false},
        {"another agent's professions", UI_MSG_AGENT_PROFESSION_CHANGED, {AGENT + 1, 3, 4}, false},
        {"the profession gone", UI_MSG_AGENT_PROFESSION_CHANGED, {AGENT, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DlgKit kit;
        const GmSkTomeCreate create = {900, profession, 1};
        kit.Make(GmSkTomeProc, &create);
        FrameBroadcastMsg(c.msg, (void*)c.words.data(), nullptr);
        EXPECT_EQ(kit.Open(), !c.closes);
        EXPECT_TRUE(kit.Sent().empty());
    }
}
