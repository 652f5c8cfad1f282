/*
 * Opens the whole quest log over a prepared quest store and checks which pane it shows, how its
 * abandon button behaves and which requests it makes. The store has to be filled before Open,
 * because the log chooses its first selection while it is being created. Afterwards the tests act
 * as the child controls by sending notifications to the parent, or as the game by broadcasting
 * quest messages. Results are read from the pane's tag, from child frames and from the calls
 * recorded in g_fakeQuest.
 */
#include "Game/Ui/Game/Quest/QuestLog.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeQuestReads.h"

// The quest log over quests of the test's own: its first selection, the abandon button by
// map and flags, the confirmation, the active quest by the player's pick.

namespace {

// The map type of an explorable area; the outpost case uses 0.
constexpr uint32_t EXPLORABLE = 1;

// Creates only the parent dialog. The log frame stays 0 until Open, so that each test can set up
// quests, objectives and the active quest first.
struct Log {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0, log = 0;
    Log() {
        FakeQuestReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Dialog");
    }
    ~Log() {
        FrameDestroy(parent);
        FakeQuestReset();
    }
    // Gives each quest a group text of its own, 900 + id, so quests 4 and 5 land under texts 904
    // and 905. The description counts as filled whatever flags are passed.
    void Quest(uint32_t id, uint32_t flags = 0) {
        FakeQuest& q = g_fakeQuest.quests[id];
        q.groupText = TextCode(900 + id);
        q.name = TextCode(5000 + id);
        q.flags = flags | QUEST_FLAG_DESC_FILLED;
    }
    void Open() {
        // The global scope is spelled out because the member function Quest hides the frame
        // procedure of the same name.
        log = FrameCreate(parent, FRAME_STYLE_FILL, 59, ::Quest, nullptr, u"Quest");
        FrameLayoutRun();
    }
    QuestTag Pane() const {
        QuestTag tag = {};
        FrameSendMsg(log, QUEST_LOG_MSG_GET_PANE_TAG, nullptr, &tag);
        return tag;
    }
    uint32_t Button() const { return FrameGetChild(log, QUEST_LOG_CHILD_ABANDON); }
};

// The booleans set up the store: whether there is an active quest, whether it has a marker, and
// whether the mission has an objective.
struct FirstCase {
    const char* what;
    bool active, marker, objectives;
    QuestTag want;
};
// Together the rows fix the order of choice: an active quest with a marker, then the mission if it
// has objectives, then an active quest without a marker, then nothing.
const FirstCase FIRST_CASES[] = {
    {"active with a marker beats the mission", true, true, true, {QUEST_TYPE_CHALLENGE, 4}},
    {"active without a marker yields to the mission", true, false, true, {QUEST_TYPE_MISSION, 0}},
    {"active without a marker and no mission", true, false, false, {QUEST_TYPE_CHALLENGE, 4}},
    {"no active quest: the mission", false, false, true, {QUEST_TYPE_MISSION, 0}},
    {"nothing at all", false, false, false, QUEST_TAG_NONE},
};

struct AbandonCase {
    const char* what;
    uint32_t flags, map;
    bool shown, enabled;
};
// The map type and the no-abandon flag leave the button visible but disabled, while a quest
// belonging to the mission hides it. The hidden button must be disabled too.
const AbandonCase ABANDON_CASES[] = {
    {"outpost", 0, 0, true, true},
    {"explorable area: text 1119", 0, EXPLORABLE, true, false},
    {"may not be abandoned: text 73947", QUEST_FLAG_NO_ABANDON, 0, true, false},
    {"the mission's own quest", QUEST_FLAG_MISSION, 0, false, false},
};

}  // namespace

TEST(QuestLog, ChoosesTheFirstSelection) {
    for (const FirstCase& c : FIRST_CASES) {
        SCOPED_TRACE(c.what);
        Log log;
        // Both quests are listed in every case, also in the one that expects no selection: the log
        // does not fall back to the first quest of the list.
        log.Quest(3);
        log.Quest(4);
        if (c.objectives) g_fakeQuest.objectives[1] = {TextCode(8001), 1};
        g_fakeQuest.hasActive = c.active;
        // Set even when hasActive is false, so the log has to look at that flag and not at the id
        // alone.
        g_fakeQuest.activeId = 4;
        g_fakeQuest.activeMarker = c.marker;
        log.Open();
        EXPECT_TRUE(QuestTagEqual(log.Pane(), c.want));
        EXPECT_TRUE(g_fakeQuest.setActive.empty());  // the log's own choice sends nothing
        EXPECT_EQ(g_fakeQuest.clearActive, 0u);
        if (c.want.questType == QUEST_TYPES) {
            EXPECT_FALSE(FrameIsShown(log.Button()));
        }
    }
}

TEST(QuestLog, TheAbandonButtonFollowsTheMapAndTheQuestsFlags) {
    for (const AbandonCase& c : ABANDON_CASES) {
        SCOPED_TRACE(c.what);
        Log log;
        log.Quest(4, c.flags);
        // An active quest with a marker is the log's first choice, so quest 4 is selected on
        // opening and the button speaks for it.
        g_fakeQuest.hasActive = true;
        g_fakeQuest.activeId = 4;
        g_fakeQuest.activeMarker = true;
        g_fakeQuest.mapType = c.map;
        log.Open();
        EXPECT_EQ(FrameIsShown(log.Button()), c.shown);
        EXPECT_EQ(FrameIsEnabled(log.Button()), c.enabled);
    }
}

TEST(QuestLog, AbandonAsksFirstAndARemovedQuestClosesItsConfirmation) {
    Log log;
    log.Quest(4);
    log.Quest(5);
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    g_fakeQuest.activeMarker = true;
    log.Open();
    // Plays the button's click without any mouse input. It must only open the confirmation; the
    // abandon request follows from the dialog's OK below.
    FrameNotifyParent(log.Button(), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t confirm = FrameGetChild(log.log, QUEST_LOG_CHILD_CONFIRM);
    ASSERT_TRUE(confirm);
    uint32_t other = 5;
    FrameBroadcastMsg(QUEST_UI_REMOVED, &other, nullptr);
    EXPECT_TRUE(FrameGetChild(log.log, QUEST_LOG_CHILD_CONFIRM));  // another quest: stays
    FrameNotifyParent(confirm, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
    EXPECT_EQ(g_fakeQuest.abandoned, std::vector<uint32_t>({4}));

    // No removal of quest 4 has been announced yet, so it can be asked about a second time.
    FrameNotifyParent(log.Button(), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    ASSERT_TRUE(FrameGetChild(log.log, QUEST_LOG_CHILD_CONFIRM));
    uint32_t four = 4;
    FrameBroadcastMsg(QUEST_UI_REMOVED, &four, nullptr);
    EXPECT_FALSE(FrameGetChild(log.log, QUEST_LOG_CHILD_CONFIRM));
    // Still the one request from the OK above: closing the dialog because the quest went away must
    // not count as a confirmation.
    EXPECT_EQ(g_fakeQuest.abandoned.size(), 1u);
}

TEST(QuestLog, APickMakesTheQuestActiveUnlessItIsAlready) {
    Log log;
    log.Quest(4);
    log.Quest(5);
    g_fakeQuest.objectives[1] = {TextCode(8001), 1};
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    g_fakeQuest.activeMarker = true;
    log.Open();
    const QuestTag four = {QUEST_TYPE_CHALLENGE, 4}, five = {QUEST_TYPE_CHALLENGE, 5}, mission = {QUEST_TYPE_MISSION, 0};
    const uint32_t view = FrameGetChild(log.log, QUEST_LOG_CHILD_LIST);
    FrameNotifyParent(view, QUEST_LIST_NOTIFY_PICKED, (void*)&four, nullptr);
    EXPECT_TRUE(g_fakeQuest.setActive.empty());  // already the active one
    FrameNotifyParent(view, QUEST_LIST_NOTIFY_PICKED, (void*)&five, nullptr);
    EXPECT_EQ(g_fakeQuest.setActive, std::vector<uint32_t>({5}));
    EXPECT_TRUE(QuestTagEqual(log.Pane(), five));
    // Picking the mission sends no quest id. It clears the active quest instead, which is why a
    // separate counter is checked.
    FrameNotifyParent(view, QUEST_LIST_NOTIFY_PICKED, (void*)&mission, nullptr);
    EXPECT_EQ(g_fakeQuest.clearActive, 1u);
    EXPECT_TRUE(QuestTagEqual(log.Pane(), mission));
}

TEST(QuestLog, AnAddedQuestIsSelectedAndANewObjectiveOnlyWhenNothingIs) {
    Log log;
    log.Open();
    EXPECT_EQ(log.Pane().questType, QUEST_TYPES);
    // The store is filled before the broadcast, which here carries no data at all.
    g_fakeQuest.objectives[1] = {TextCode(8001), 1};
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_ADDED, nullptr, nullptr);
    EXPECT_TRUE(QuestTagEqual(log.Pane(), {QUEST_TYPE_MISSION, 0}));
    log.Quest(6);
    uint32_t six = 6;
    FrameBroadcastMsg(QUEST_UI_ADDED, &six, nullptr);
    EXPECT_TRUE(QuestTagEqual(log.Pane(), {QUEST_TYPE_CHALLENGE, 6}));
    // The same message as before, but quest 6 is selected now, so the pane must not jump back to
    // the mission.
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_ADDED, nullptr, nullptr);
    EXPECT_TRUE(QuestTagEqual(log.Pane(), {QUEST_TYPE_CHALLENGE, 6}));
    EXPECT_TRUE(g_fakeQuest.setActive.empty());
}

// Character message 0x49 (a quest added, or made active) with a quest id the list's entry
// codes cannot hold: left out of the list and logged once the log is open; the log goes on
// with the next quest.
TEST(QuestLog, QuestIdsPastTheEntryCodesAreLoggedAndLeftOut) {
    struct Case {
        uint32_t msg, id;
    };
    // An entry code is a first code plus the quest id, so ids this large leave no room: adding
    // even 1 to 0xFFFFFFFF wraps round to 0 in 32 bits. Both messages that bring in a quest are
    // covered.
    const Case cases[] = {{QUEST_UI_ADDED, 0x7FFFFFFF}, {QUEST_UI_ADDED, 0xFFFFFFFF}, {QUEST_UI_ACTIVATED, 0x80000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Log log;
        log.Open();
        log.Quest(c.id);
        // Starts after the log is open, so the expected line can only come from the broadcast. The
        // id is logged in decimal, 0x80000000 as 2147483648.
        CLogCapture capture;
        uint32_t id = c.id;
        FrameBroadcastMsg(c.msg, &id, nullptr);
        EXPECT_TRUE(capture.Contains("Quest list: quest " + std::to_string(c.id) + " is past the entry codes; skipped"));
        log.Quest(6);
        uint32_t six = 6;
        FrameBroadcastMsg(QUEST_UI_ADDED, &six, nullptr);
        EXPECT_TRUE(QuestTagEqual(log.Pane(), {QUEST_TYPE_CHALLENGE, 6}));
    }
}

// Each pane is the description view's page: it hangs from the view's top at the view's width
// (as the view's header it was never placed and stood unwrapped in the bottom corner).
TEST(QuestLog, EachPaneHangsFromTheDescriptionViewsTopAtItsWidth) {
    Log log;
    log.Quest(4);
    log.Quest(5);
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = 4;
    g_fakeQuest.activeMarker = true;
    log.Open();
    const uint32_t view = FrameGetChild(log.log, QUEST_LOG_CHILD_DESC);
    // Runs the layout first, because a newly made pane has no placement until then, and asks the
    // view for its page each time, because a pick replaces the pane. The assertion inside leaves
    // only the lambda, not the test.
    auto expectHung = [&] {
        FrameLayoutRun();
        const uint32_t pane = CtlViewGetPage(view);
        ASSERT_TRUE(pane);
        MathVec2 viewAt{}, viewSize{}, paneAt{}, paneSize{};
        FrameGetPlacement(view, &viewAt, &viewSize, nullptr, nullptr);
        FrameGetPlacement(pane, &paneAt, &paneSize, nullptr, nullptr);
        // Rules out a view without a real width, for which the equal widths below would prove
        // nothing.
        EXPECT_GT(viewSize.x, 100.0f);
        EXPECT_FLOAT_EQ(paneAt.x, 0.0f);
        EXPECT_FLOAT_EQ(paneSize.x, viewSize.x);
        // Offsets count from the bottom edge, so equal sums mean equal tops: in a view 300 high, a
        // pane 120 high has to sit at 180.
        EXPECT_FLOAT_EQ(paneAt.y + paneSize.y, viewSize.y);
    };
    expectHung();
    const QuestTag five = {QUEST_TYPE_CHALLENGE, 5};
    FrameNotifyParent(FrameGetChild(log.log, QUEST_LOG_CHILD_LIST), QUEST_LIST_NOTIFY_PICKED, (void*)&five, nullptr);
    expectHung();
}
