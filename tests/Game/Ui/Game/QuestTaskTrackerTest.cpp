#include "Game/Ui/Game/QuestTaskTracker.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeQuestReads.h"

// The HUD's task tracker over quests and objective rows of the test's own.

namespace {

constexpr uint32_t NONE = 0xFFFFFFFF;

std::u16string Coded(uint32_t text) { return TextCode(text); }

struct Hud {
    CFrameDriverHarness driver{1024, 768};
    uint32_t hud = 0;
    Hud() {
        FakeQuestReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
    }
    ~Hud() {
        if (hud) FrameDestroy(hud);
        FakeQuestReset();
    }
    void Make() { hud = FrameCreate(0, 0, 123, QuestTaskTrackerProc, nullptr, u"TaskTracker"); }
    uint32_t Tracker() const { return FrameGetChild(hud, QUEST_TRACKER_CHILD_TRACKER); }
    uint32_t Label() const { return FrameGetChild(Tracker(), QUEST_TRACKER_CHILD_LABEL); }
    uint32_t Icon() const { return FrameGetChild(Tracker(), QUEST_TRACKER_CHILD_ICON); }
    std::string Shown() const {
        Array<char16_t> coded(64);
        CtlTextMlGetCodedText(Label(), &coded);
        return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
    }
    // The step text as the text engine hands it back once decoded.
    void Resolve(uint32_t quest, const char16_t* decoded) {
        FrameTextResolvedMsg m = {quest, decoded};
        IFrame::FrameSendRecord(IFrame::FrameFromId(Tracker()), FRAME_MSG_TEXT_RESOLVED, &m, nullptr);
    }
};

void Quest(uint32_t id, uint32_t nameText, const char16_t* steps, uint32_t flags = QUEST_FLAG_DESC_FILLED) {
    FakeQuest& q = g_fakeQuest.quests[id];
    q.name = Coded(nameText);
    q.steps = steps;
    q.flags = flags;
}

}  // namespace

TEST(QuestTaskTracker, ChoosesTheFirstOpenObjectiveBeforeTheActiveQuest) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<uint32_t, uint32_t>> rows;  // row id, flags
        bool active;
        uint32_t index;
        QuestTrackerChoice want;
    };
    const Case cases[] = {
        {"objectives beat the active quest", {{3, 0x2}, {5, 0x1}, {7, 0}}, true, 0, {NONE, 5}},
        {"every objective done shows nothing", {{3, 0x2}, {5, 0x3}}, true, 0, {NONE, NONE}},
        {"no objectives: the active quest", {}, true, 0, {4, NONE}},
        {"nothing at all", {}, false, 0, {NONE, NONE}},
        {"a further tracker follows a non-active quest", {}, true, 1, {6, NONE}},
        {"a further tracker has no objective", {{3, 0}}, true, 1, {NONE, NONE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQuestReset();
        g_fakeQuest.quests[4] = {};
        g_fakeQuest.quests[6] = {};
        for (const auto& [row, flags] : c.rows) g_fakeQuest.objectives[row] = {u"x", flags};
        g_fakeQuest.hasActive = c.active;
        g_fakeQuest.activeId = 4;
        const QuestTrackerChoice got = QuestTaskTrackerChoose(c.index);
        EXPECT_EQ(got.quest, c.want.quest);
        EXPECT_EQ(got.row, c.want.row);
    }
    FakeQuestReset();
}

// The active quest's name line first, then at most three open steps; the quest icon.
TEST(QuestTaskTracker, FollowsTheActiveQuestsOpenSteps) {
    Hud h;
    Quest(4, 7001, u"coded steps");
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    h.Make();
    EXPECT_EQ(h.Shown(), "79592{7001{},1{}}");
    h.Resolve(4, u"{sc}Gone{s}One{s}Two{sc}Done{s}Three{s}Four");
    EXPECT_EQ(h.Shown(), "79593{79593{79592{7001{},\"One\"},\"Two\"},\"Three\"}");
    EXPECT_TRUE(FrameIsShown(h.Icon()));
    EXPECT_EQ(g_fakeQuest.iconFiles.back(), QUEST_TRACKER_ICON_QUEST);

    // Only completed steps: the name line stays.
    h.Resolve(4, u"{sc}Gone");
    EXPECT_EQ(h.Shown(), "79593{79593{79592{7001{},\"One\"},\"Two\"},\"Three\"}");
}

// A quest of a mission with an icon shows the mission's icon by its steps.
TEST(QuestTaskTracker, ShowsTheIconOfTheQuestsMission) {
    Hud h;
    Quest(4, 7001, u"coded steps");
    g_fakeQuest.quests[4].mission = 33;
    g_fakeQuest.missionIcons[33] = 90001;
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    h.Make();
    h.Resolve(4, u"{s}One");
    EXPECT_EQ(g_fakeQuest.iconFiles.back(), 90001u);
}

// Ids above 1452 name no quest the tracker shows.
TEST(QuestTaskTracker, IgnoresQuestIdsAbove1452) {
    Hud h;
    Quest(1500, 7001, u"coded steps");
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 1500;
    h.Make();
    h.Resolve(1500, u"{s}One");
    EXPECT_EQ(h.Shown(), "");
    EXPECT_TRUE(g_fakeQuest.iconFiles.empty());
}

// The objective rows: the mission's name line with the first open objective, then further
// ones, and the mission's icon (none hides the icon).
TEST(QuestTaskTracker, ListsOpenObjectivesUnderTheMissionsName) {
    Hud h;
    g_fakeQuest.mission = 33;
    g_fakeQuest.missionNames[33] = 7003;
    g_fakeQuest.objectives[1] = {Coded(8001), 0x2};
    g_fakeQuest.objectives[2] = {Coded(8002), 0};
    g_fakeQuest.objectives[3] = {Coded(8003), 0x1};
    Quest(4, 7001, u"coded steps");
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    h.Make();
    EXPECT_EQ(h.Shown(), "79593{79592{7003{},8002{}},8003{}}");
    EXPECT_FALSE(FrameIsShown(h.Icon()));

    // Every objective done: nothing (the last objective used to stay in the label).
    g_fakeQuest.objectives[2].flags = g_fakeQuest.objectives[3].flags = 0x2;
    uint32_t row = 3;
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_DONE, &row, nullptr);
    EXPECT_EQ(h.Shown(), "1{}");
    EXPECT_FALSE(FrameIsShown(h.Icon()));
}

// A description announced but not yet taken leaves the tracker as it is (it was fatal); the
// request goes out once, at the first refresh.
TEST(QuestTaskTracker, WaitsForAMissingDescription) {
    Hud h;
    Quest(4, 7001, u"", 0);
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    h.Make();
    EXPECT_EQ(g_fakeQuest.descRequests, std::vector<uint32_t>({4}));
    uint32_t note[7] = {4, 0, 0, 0, 0, 880, 0};
    FrameBroadcastMsg(QUEST_UI_DESC_FILLED, note, nullptr);
    EXPECT_EQ(h.Shown(), "79592{7001{},1{}}");
    EXPECT_EQ(g_fakeQuest.descRequests.size(), 1u);
    g_fakeQuest.quests[4].flags = QUEST_FLAG_DESC_FILLED;
    g_fakeQuest.quests[4].steps = u"coded steps";
    FrameBroadcastMsg(QUEST_UI_DESC_FILLED, note, nullptr);
    EXPECT_EQ(h.Shown(), "79592{7001{},1{}}");
}

// Window preference 35 hides the tracker, 14 with the gamepad feature shows the guide.
TEST(QuestTaskTracker, PreferencesShowTheTrackerAndTheInputGuide) {
    Hud h;
    g_fakeQuest.gamepad = true;
    h.Make();
    const uint32_t guide = FrameGetChild(h.hud, QUEST_TRACKER_CHILD_INPUT_GUIDE);
    ASSERT_TRUE(guide);
    EXPECT_TRUE(FrameIsShown(h.Tracker()));
    EXPECT_TRUE(FrameIsShown(guide));
    g_fakeQuest.hiddenWindows.insert(QUEST_TRACKER_PREF_TRACKER);
    uint32_t pref = QUEST_TRACKER_PREF_TRACKER;
    FrameBroadcastMsg(UI_MSG_PREF_WINDOW_CHANGED, &pref, nullptr);
    EXPECT_FALSE(FrameIsShown(h.Tracker()));
    EXPECT_TRUE(FrameIsShown(guide));
    g_fakeQuest.gamepad = false;
    pref = QUEST_TRACKER_PREF_INPUT_GUIDE;
    FrameBroadcastMsg(UI_MSG_PREF_WINDOW_CHANGED, &pref, nullptr);
    EXPECT_FALSE(FrameIsShown(guide));
}

// Across the screen's middle the tracker mirrors: the icon goes to the right edge and the
// label to the left.
TEST(QuestTaskTracker, MirrorsOnTheRightHalf) {
    Hud h;
    Quest(4, 7001, u"coded steps");
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    h.Make();
    auto placeAt = [&](float x) {
        const MathVec2 offset = {x, 100.0f}, size = {QUEST_TRACKER_WIDTH, QUEST_TRACKER_HUD_HEIGHT};
        FrameSetRect(h.hud, &offset, &size);
        FrameLayoutRun();
        FrameLayoutRun();
    };
    MathVec2 offset{}, size{}, parent{};
    uint32_t anchors = 0;
    placeAt(10.0f);
    FrameGetPlacement(h.Icon(), &offset, &size, &parent, &anchors);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);
    FrameGetPlacement(h.Label(), &offset, &size, &parent, &anchors);
    EXPECT_FLOAT_EQ(offset.x, 42.0f);
    placeAt(700.0f);
    FrameGetPlacement(h.Icon(), &offset, &size, &parent, &anchors);
    EXPECT_FLOAT_EQ(offset.x, parent.x - 32.0f);
    FrameGetPlacement(h.Label(), &offset, &size, &parent, &anchors);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);
}
