/*
 * Drives the quest list control through its frame messages and checks the groups and entries it
 * builds. A test puts quests into the shared g_fakeQuest store first, then sends the list an add,
 * select or remove message with a tag, and reads the outcome back from the child frames and their
 * answers. A group is found by a key, either a fixed one for the mission kinds or the hash of the
 * coded group text, and an entry by its code inside that group. The fixture clears the store
 * before and after each test, so no quest leaks into the next one.
 */
#include "Game/Ui/Game/Quest/QuestList.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeQuestReads.h"

// The quest list under a recording parent, over quests of the test's own: which group a
// quest lands in, the group's remembered open state, the one mission entry and the name
// form of flag 0x02.

namespace {

std::u16string Coded(uint32_t text) { return TextCode(text); }

// Declared ahead because Log::GroupCount calls it before its definition below.
uint32_t ChildCount(uint32_t frame);

// The driver is the first member, so it exists before the constructor creates frames and still
// lives while the destructor body destroys them.
struct Log {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0;
    uint32_t list = 0;
    Log() {
        FakeQuestReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Log");
        list = FrameCreate(parent, 0, 3, QuestListProc, nullptr, u"List");
        FrameLayoutRun();
    }
    ~Log() {
        FrameDestroy(parent);
        FakeQuestReset();
    }
    // A name of 0 stands for text 5000 + id, so quest 3 is named by text 5003 unless the test
    // gives another. Call it before Add, whose tag carries only the type and the id.
    void Quest(uint32_t id, uint32_t groupText, uint32_t flags, uint32_t name = 0) {
        FakeQuest& q = g_fakeQuest.quests[id];
        q.groupText = Coded(groupText);
        q.name = Coded(name ? name : 5000 + id);
        q.flags = flags;
    }
    void Add(QuestTag tag) { FrameSendMsg(list, QUEST_LIST_MSG_ADD, &tag, nullptr); }
    void Remove(QuestTag tag) { FrameSendMsg(list, QUEST_LIST_MSG_REMOVE, &tag, nullptr); }
    uint32_t Groups() const { return FrameGetChild(list, QUEST_LIST_CHILD_GROUPS); }
    uint32_t GroupCount() const { return ChildCount(Groups()); }
    uint32_t Group(uint32_t key) const { return FrameGetChild(Groups(), key); }
    // Goes down three levels: group by key, the group's container of entries, then the entry by
    // its code. A challenge's code is QUEST_ITEM_CODE_CHALLENGE_FIRST plus its quest id; the
    // mission's is 0.
    uint32_t Entry(uint32_t key, uint32_t code) const {
        return FrameGetChild(FrameGetChild(Group(key), QUEST_GROUP_CHILD_ENTRIES), code);
    }
    // The tests read a questType of QUEST_TYPES as nothing selected.
    QuestTag Selected() const {
        QuestTag tag = {};
        FrameSendMsg(list, QUEST_LIST_MSG_GET_SELECTED, nullptr, &tag);
        return tag;
    }
};

uint32_t SortCode(uint32_t group) {
    // Starts at 9, which no test expects, so a group that leaves the message unanswered fails the
    // comparison instead of passing as code 0.
    uint32_t code = 9;
    FrameSendMsg(group, QUEST_GROUP_MSG_GET_SORT_CODE, nullptr, &code);
    return code;
}

// Returns the name in readable form: a text id with its arguments in braces, so "1121{4444{}}" is
// text 1121 with text 4444 as its argument.
std::string CodedName(uint32_t entry) {
    Array<char16_t> name(64);
    FrameSendMsg(entry, QUEST_ENTRY_MSG_GET_CODED_NAME, nullptr, &name);
    return FrameTestReadableText(name.Ptr());
}

uint32_t ChildCount(uint32_t frame) {
    uint32_t n = 0;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        ++n;
    return n;
}

// Must build the key as the list does, from the coded text and not from the bare number. Quests
// with equal group texts therefore get equal keys.
uint32_t GroupKey(uint32_t text) { return StrHash(TextCode(text)); }

}  // namespace

TEST(QuestList, QuestsWithOneGroupTextShareTheGroupOfTheFirst) {
    Log log;
    log.Quest(3, 900, 0);
    // Joins the group quest 3 has already made, so its alternative heading changes nothing there:
    // the sort code stays 3. Quest 5 opens group 901 with the same flag and gets 2, which puts the
    // later group in front.
    log.Quest(4, 900, QUEST_FLAG_ALT_HEADING);
    log.Quest(5, 901, QUEST_FLAG_ALT_HEADING);
    log.Add({QUEST_TYPE_CHALLENGE, 3});
    log.Add({QUEST_TYPE_CHALLENGE, 4});
    log.Add({QUEST_TYPE_CHALLENGE, 5});
    EXPECT_EQ(log.GroupCount(), 2u);
    EXPECT_EQ(SortCode(log.Group(GroupKey(900))), 3u);  // the first quest's plain heading
    EXPECT_EQ(SortCode(log.Group(GroupKey(901))), 2u);
    EXPECT_TRUE(log.Entry(GroupKey(900), QUEST_ITEM_CODE_CHALLENGE_FIRST + 4));
    // The group sorting first comes first in the list.
    EXPECT_EQ(FrameGetRelated(log.Groups(), FRAME_RELATION_CHILD_FIRST, 0), log.Group(GroupKey(901)));
}

TEST(QuestList, TheMissionAndItsQuestsShareOneGroupWithOneMissionEntry) {
    Log log;
    g_fakeQuest.mission = 12;
    log.Quest(7, 900, QUEST_FLAG_MISSION);
    // All quests here have group text 900, yet the flags decide the group: quest 7 goes under the
    // mission key and quest 8 under the fixed key. The mission group thus holds two entries, the
    // mission itself and quest 7, although the mission is added three times.
    log.Quest(8, 900, QUEST_FLAG_FIXED_GROUP);
    for (int i = 0; i < 3; ++i) log.Add({QUEST_TYPE_MISSION, 0xFFFFFFFF});
    log.Add({QUEST_TYPE_CHALLENGE, 7});
    log.Add({QUEST_TYPE_CHALLENGE, 8});
    ASSERT_TRUE(log.Group(QUEST_GROUP_KEY_MISSION));
    EXPECT_EQ(ChildCount(FrameGetChild(log.Group(QUEST_GROUP_KEY_MISSION), QUEST_GROUP_CHILD_ENTRIES)), 2u);
    EXPECT_EQ(SortCode(log.Group(QUEST_GROUP_KEY_MISSION)), 0u);
    EXPECT_EQ(SortCode(log.Group(QUEST_GROUP_KEY_FIXED)), 1u);
    EXPECT_EQ(CodedName(log.Entry(QUEST_GROUP_KEY_MISSION, 0)), "1122{}");
}

TEST(QuestList, ARecreatedGroupKeepsItsOpenState) {
    Log log;
    // No other test in this file uses text 910, so the expectation that a new heading starts open
    // does not depend on what they closed.
    log.Quest(3, 910, 0);
    log.Add({QUEST_TYPE_CHALLENGE, 3});
    const uint32_t header = FrameGetChild(log.Group(GroupKey(910)), QUEST_GROUP_CHILD_HEADER);
    uint32_t open = 0;
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    EXPECT_EQ(open, 1u);  // a heading met first is open
    CtlSendMsg85(FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_CHECK));  // the player closes it
    EXPECT_FALSE(FrameIsShown(FrameGetChild(log.Group(GroupKey(910)), QUEST_GROUP_CHILD_ENTRIES)));
    log.Remove({QUEST_TYPE_CHALLENGE, 3});
    EXPECT_FALSE(log.Group(GroupKey(910)));  // its last entry went
    // Another quest with the same group text: the closed state belongs to the heading, not to the
    // quest that first brought it up or to the destroyed group frame.
    log.Quest(4, 910, 0);
    log.Add({QUEST_TYPE_CHALLENGE, 4});
    const uint32_t group = log.Group(GroupKey(910));
    ASSERT_TRUE(group);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(group, QUEST_GROUP_CHILD_ENTRIES)));
}

TEST(QuestList, SelectingAndRemovingFollowTheTag) {
    Log log;
    // Two group texts put the quests into separate groups, so moving the selection has to cross
    // from one group to the other.
    log.Quest(3, 920, 0);
    log.Quest(4, 921, 0);
    log.Add({QUEST_TYPE_CHALLENGE, 3});
    log.Add({QUEST_TYPE_CHALLENGE, 4});
    EXPECT_EQ(log.Selected().questType, QUEST_TYPES);
    const QuestTag four = {QUEST_TYPE_CHALLENGE, 4};
    log.driver.Frames().Take();
    FrameSendMsg(log.list, QUEST_LIST_MSG_SELECT, (void*)&four, nullptr);
    EXPECT_TRUE(QuestTagEqual(log.Selected(), four));
    const QuestTag three = {QUEST_TYPE_CHALLENGE, 3};
    FrameSendMsg(log.list, QUEST_LIST_MSG_SELECT, (void*)&three, nullptr);
    EXPECT_TRUE(QuestTagEqual(log.Selected(), three));  // the former group let go of its entry
    // Preset to the old selection, so the check below passes only if the group really answers that
    // it has none.
    QuestTag former = four;
    FrameSendMsg(log.Group(GroupKey(921)), QUEST_GROUP_MSG_GET_SELECTED, nullptr, &former);
    EXPECT_EQ(former.questType, QUEST_TYPES);
    const QuestTag none = QUEST_TAG_NONE;
    FrameSendMsg(log.list, QUEST_LIST_MSG_SELECT, (void*)&none, nullptr);
    EXPECT_EQ(log.Selected().questType, QUEST_TYPES);
}

TEST(QuestList, NameFormatFlagShowsTheNameThroughText1121) {
    Log log;
    log.Quest(3, 930, 0, 4444);
    log.Add({QUEST_TYPE_CHALLENGE, 3});
    const uint32_t entry = log.Entry(GroupKey(930), QUEST_ITEM_CODE_CHALLENGE_FIRST + 3);
    EXPECT_EQ(CodedName(entry), "4444{}");
    // The entry already exists when the flag appears, so the broadcast has to refresh it.
    g_fakeQuest.quests[3].flags |= QUEST_FLAG_NAME_FORMAT;
    // The quest id is the first word of the note and the flags are the last.
    uint32_t note[7] = {3, 0, 0, 0, 0, 880, QUEST_FLAG_NAME_FORMAT};
    FrameBroadcastMsg(QUEST_UI_NAME_FORMAT, note, nullptr);
    EXPECT_EQ(CodedName(entry), "1121{4444{}}");
    Array<char16_t> shown(64);
    // Checks the text control as well, since the name the entry reports and the text it displays
    // are read separately.
    CtlTextMlGetCodedText(FrameGetChild(entry, 1), &shown);
    EXPECT_EQ(FrameTestReadableText(shown.Ptr()), "1121{4444{}}");
}

// The types come from the server: one without an entry kind is skipped and logged, where it
// used to stop the client.
TEST(QuestList, AnUnknownQuestTypeIsSkippedAndLogged) {
    Log log;
    // Created after the fixture, so lines logged during setup are not captured and the first
    // captured line comes from the messages below.
    CLogCapture capture;
    const QuestTag odd = {7, 3};
    log.Add(odd);
    FrameSendMsg(log.list, QUEST_LIST_MSG_SELECT, (void*)&odd, nullptr);
    log.Remove(odd);
    EXPECT_EQ(log.GroupCount(), 0u);
    EXPECT_EQ(log.Selected().questType, QUEST_TYPES);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].find("unknown quest type 7"), std::string::npos);
}
