/*
 * Checks how step texts are split and how the challenge and mission panes fill themselves and
 * follow later changes. The step reader is tested alone, by reading a text to its end and joining
 * the results into one string. The panes are created directly under a recording parent with a
 * quest tag as their creation data, read g_fakeQuest, and are then sent the broadcasts that
 * announce new descriptions or objectives. Where a message carries only an id, the store has to be
 * changed before it is sent.
 */
#include "Game/Ui/Game/Quest/QuestPane.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Quest/QuestTask.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeQuestReads.h"

// The step reader over decoded step texts, and the detail panes over quests and objective
// rows of the test's own.

namespace {

struct StepCase {
    const char16_t* text;
    const char* want;  // the steps as "text|done;" one after the other
};
// In "{s}Take {x} here" the first token is dropped and the step runs to the next brace. "{x}" is
// no token, so it stays in the text of a second, open step. In "{sc}a{" the done state covers only
// "a"; the lone brace after it is open again.
constexpr StepCase STEP_CASES[] = {
    {u"", ""},
    {u"Find the well", "Find the well|0;"},                   // no token: one open step
    {u"{s}Go{sc}Gone", "Go|0;Gone|1;"},
    {u"{SC}Done{S}Open", "Done|1;Open|0;"},                   // tokens match in capitals too
    {u"{s}Take {x} here", "Take |0;{x} here|0;"},             // a stray brace starts a step
    {u"{s}", ""},                                             // a token with nothing after it
    {u"{sc}a{", "a|1;{|0;"},
};

// Cuts each UTF-16 unit down to one char, which is enough only because the step texts in the table
// are plain ASCII.
std::string Utf8(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += (char)*s;
    return out;
}

// The reader moves the cursor on and returns false once no step is left, which ends the loop.
// "{s}Go{sc}Gone" takes two successful reads and gives "Go|0;Gone|1;".
std::string ReadAll(const char16_t* text) {
    std::string out;
    const char16_t* cursor = text;
    Array<char16_t> step(16);
    bool done = false;
    while (QuestTaskReadStep(&cursor, &step, &done)) out += Utf8(step.Ptr()) + "|" + (done ? "1" : "0") + ";";
    return out;
}

std::u16string Coded(uint32_t text) { return TextCode(text); }

struct Pane {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0;
    Pane() {
        FakeQuestReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Log");
    }
    ~Pane() {
        FrameDestroy(parent);
        FakeQuestReset();
    }
    // The tag is a parameter whose address is valid only until Make returns, so a pane has to copy
    // it while it is being created.
    uint32_t Make(FrameProc proc, QuestTag tag) { return FrameCreate(parent, 0, 1, proc, &tag, u"Pane"); }
};

// The count is tested before the first character, so an empty array is not read. Both an empty
// array and an empty string give "".
std::string ShownMl(uint32_t frame) {
    Array<char16_t> coded(64);
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
}

// The same for the heading, which is a plain text control and needs its own getter.
std::string Shown(uint32_t frame) {
    Array<char16_t> coded(64);
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
}

// The mission pane keeps its rows in the page of a view, so the list is asked from the view and
// not looked up as a child of the pane. It stays 0 if the view does not answer.
uint32_t Rows(uint32_t pane) {
    uint32_t list = 0;
    FrameSendMsg(FrameGetChild(pane, QUEST_MISSION_CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
}

}  // namespace

TEST(QuestTask, ReadsStepsByTheirTokens) {
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(ReadAll(c.text), c.want);
    }
}

TEST(QuestChallengePane, ShowsTheSubHeadingAndDescriptionOfAFilledQuest) {
    Pane pane;
    FakeQuest& q = g_fakeQuest.quests[4];
    q.flags = QUEST_FLAG_DESC_FILLED;
    q.description = Coded(7001);
    q.third = Coded(7002);
    q.mission = 33;
    // Holds a bare text id, unlike the coded strings above; the pane codes it itself, and it
    // appears as the second argument of heading text 1127.
    g_fakeQuest.missionNames[33] = 7003;
    const uint32_t p = pane.Make(QuestChallengeProc, {QUEST_TYPE_CHALLENGE, 4});
    // The description is already marked as filled, so opening the pane must not ask for it.
    EXPECT_TRUE(g_fakeQuest.descRequests.empty());
    EXPECT_EQ(ShownMl(FrameGetChild(p, QUEST_CHALLENGE_CHILD_DESCRIPTION)), "7001{}");
    EXPECT_EQ(Shown(FrameGetChild(p, QUEST_CHALLENGE_CHILD_HEADING)), "1127{7002{},7003{}}");
    QuestTag tag = {};
    FrameSendMsg(p, QUEST_PANE_MSG_GET_TAG, nullptr, &tag);
    EXPECT_TRUE(QuestTagEqual(tag, {QUEST_TYPE_CHALLENGE, 4}));
}

TEST(QuestChallengePane, AnEmptyDescriptionShowsText1AndLogsAnError) {
    Pane pane;
    FakeQuest& q = g_fakeQuest.quests[9];
    // Marked as filled but left without a text, which is what separates this case from a
    // description still on its way.
    q.flags = QUEST_FLAG_DESC_FILLED;
    // Has to exist before the pane is made, because the error is logged during creation.
    CLogCapture log;
    const uint32_t p = pane.Make(QuestChallengeProc, {QUEST_TYPE_CHALLENGE, 9});
    EXPECT_EQ(ShownMl(FrameGetChild(p, QUEST_CHALLENGE_CHILD_DESCRIPTION)), "1{}");
    EXPECT_FALSE(FrameIsShown(FrameGetChild(p, QUEST_CHALLENGE_CHILD_HEADING)));  // no third text, no mission
    bool logged = false;
    for (const std::string& line : log.Lines()) logged |= line.find("No description text found for challenge 9") != std::string::npos;
    EXPECT_TRUE(logged);
}

// An announcement that finds the description still missing leaves the pane alone (it was
// fatal); the next one that finds it fills the pane.
TEST(QuestChallengePane, WaitsForTheDescriptionAcrossAnnouncements) {
    Pane pane;
    // With the filled flag clear, creating the pane sends one request for quest 5.
    g_fakeQuest.quests[5].flags = 0;
    const uint32_t p = pane.Make(QuestChallengeProc, {QUEST_TYPE_CHALLENGE, 5});
    EXPECT_EQ(g_fakeQuest.descRequests, std::vector<uint32_t>({5}));
    uint32_t note[7] = {5, 0, 0, 0, 0, 880, 0};
    // The flag is still clear here, so the pane must stay empty although the note names its quest.
    FrameBroadcastMsg(QUEST_UI_DESC_FILLED, note, nullptr);
    EXPECT_EQ(ShownMl(FrameGetChild(p, QUEST_CHALLENGE_CHILD_DESCRIPTION)), "");
    g_fakeQuest.quests[5].flags = QUEST_FLAG_DESC_FILLED;
    g_fakeQuest.quests[5].description = Coded(7010);
    FrameBroadcastMsg(QUEST_UI_DESC_FILLED, note, nullptr);
    EXPECT_EQ(ShownMl(FrameGetChild(p, QUEST_CHALLENGE_CHILD_DESCRIPTION)), "7010{}");
}

TEST(QuestMissionPane, ListsObjectivesAndFollowsTheirChanges) {
    Pane pane;
    // The objective's number is also the child code of its row, so rows 2 and 3 can be looked up
    // directly.
    g_fakeQuest.objectives[2] = {Coded(8002), 0x1};
    g_fakeQuest.objectives[3] = {Coded(8003), 0x2};
    const uint32_t p = pane.Make(QuestMissionProc, {QUEST_TYPE_MISSION, 0xFFFFFFFF});
    const uint32_t rows = Rows(p);
    const uint32_t two = FrameGetChild(rows, 2), three = FrameGetChild(rows, 3);
    ASSERT_TRUE(two && three);
    EXPECT_TRUE(FrameGetChild(two, QUEST_TASK_CHILD_BULLET));
    EXPECT_FALSE(FrameGetChild(three, QUEST_TASK_CHILD_BULLET));  // flag bit 0 clear: no bullet

    // Kept in a local variable because the note holds only a pointer into it, which must stay
    // valid during the broadcast.
    const std::u16string text = Coded(8004);
    // Objective 4 is not put into the store, so the new row's text has to come from the note
    // itself.
    CharCliNoteQuest added = {4, 0x1, text.c_str()};
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_ADDED, &added, nullptr);
    ASSERT_TRUE(FrameGetChild(rows, 4));
    EXPECT_EQ(ShownMl(FrameGetChild(FrameGetChild(rows, 4), QUEST_TASK_CHILD_TEXT)), "8004{}");

    uint32_t done = 2;
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_DONE, &done, nullptr);
    // This message carries only the number, so the row has to fetch the new text from the store.
    g_fakeQuest.objectives[3].text = Coded(8013);
    uint32_t changed = 3, missing = 77;
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_TEXT, &changed, nullptr);
    FrameBroadcastMsg(QUEST_UI_OBJECTIVE_DONE, &missing, nullptr);  // a row it lacks is ignored
    // The frame id was taken before the changes, so this also shows that the row was updated in
    // place and not made anew.
    EXPECT_EQ(ShownMl(FrameGetChild(three, QUEST_TASK_CHILD_TEXT)), "8013{}");
}
