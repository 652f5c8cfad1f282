// The friends list window on the frame harness over the real friend table: groups by category
// and status, the add entries and their limits, the entries' actions, the rename panel and
// the re-authentication panel. The network client's friend requests are logged
// (support/fakes/FakeFriendNeighbours.cpp); its results arrive as the table's own input.
#include "Game/Ui/Game/Friends/GmFriendsList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Game/Controls/GmCharAction.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeCommNeighbours.h"

namespace {

constexpr uint32_t DIALOG_CHILD = 32;
// These are the category numbers a friend result carries in its state. They come back as the last
// number of the logged requests: "FriendUpdate(Eve,Eve,1)" asks for a friend,
// "FriendUpdateById(7,Bob,2)" for a move to ignored, and 0 there asks for removal.
constexpr uint32_t STATE_FRIEND = 1, STATE_IGNORED = 2;

// Coded texts stay as set: string files that nothing loads, enough for every id shown. The
// text cache lives in the test's property context, so each test sets them.
void WaitingTexts() {
    // Static, so the pointers handed to the text engine stay valid after this returns. All 30
    // slots can share one path because nothing is ever read from it.
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[30] = {PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                              PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                              PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH};
    TextSetDownloadFunc([](uint32_t) {}, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 30, PATHS);
}

// Copies size + 1 units of two bytes each, so the terminator goes along. The length of the target
// is not checked: a name must fit its field in the result struct together with the terminator.
void Copy(char16_t* out, const std::u16string& in) { memcpy(out, in.c_str(), 2 * (in.size() + 1)); }

// The server's answer to an add or a move: the entry in that category (0: removed).
void ServerUpdate(uint32_t state, const std::u16string& name, uint8_t guid0, uint32_t error = 0) {
    NetFriendResult result = {};
    result.error = error;
    result.state = state;
    // Only the first id byte is set, the rest stay zero. The call log shows it as a plain number,
    // so Bob made with 7 is later seen as "FriendUpdateById(7,Bob,2)".
    result.friendId[0] = guid0;
    Copy(result.friendName, name);
    Copy(result.characterName, name);
    // The table handles the result within this call, so a test can look at the open window on its
    // next line without running a frame.
    FriendOnNetResult(NET_RESULT_FRIEND, &result, sizeof(result));
}

void ServerStatus(uint32_t status, const std::u16string& name, const std::u16string& character) {
    // No id is filled in: the friend name ties the status to its entry, so the entry has to be in
    // the table first.
    NetFriendStatus result = {};
    result.status = status;
    Copy(result.friendName, name);
    Copy(result.characterName, character);
    FriendOnNetResult(NET_RESULT_FRIEND_STATUS, &result, sizeof(result));
}

// The answer to a rename request. It carries the entry's id and the name asked for; an error other
// than 0 means the name was refused.
void ServerRenamed(uint8_t guid0, const std::u16string& name, uint32_t error) {
    NetFriendLookupResult result = {};
    result.error = error;
    result.id[0] = guid0;
    Copy(result.name, name);
    FriendOnNetResult(NET_RESULT_FRIEND_LOOKUP, &result, sizeof(result));
}

// Gives a text as its id with the parameters in braces, such as 489{"Bob","Bobby"}. A missing
// frame gives an empty string, so a comparison fails with a readable difference.
std::string Coded(uint32_t text) {
    if (!text) return "";
    Array<char16_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

class FriendsListTest : public testing::Test {
protected:
    // The context is switched first so that the texts are set in the test's own one. The log is
    // emptied last, which also drops whatever the setup itself logged.
    void SetUp() override {
        m_previous = PropContextGet();
        PropContextSet(m_context);
        WaitingTexts();
        FriendClear();
        g_fakeComm = {};
        CallLogTake();
    }
    // The dialog goes first, while the friend table and the property context it was built on still
    // exist. Only then are the entries cleared, the context destroyed and the previous one put
    // back.
    void TearDown() override {
        if (m_dialog) FrameDestroy(m_dialog);
        FriendClear();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
        CallLogTake();
    }

    // Entries made before this call test how the window fills itself; results sent after it test
    // how an open window follows the table.
    void Open() { m_dialog = FrameCreate(0, 0x159, DIALOG_CHILD, GmFriendsDlgProc, nullptr, u"Friends"); }
    // Returns 0 while the re-authentication panel takes the list's place. Otherwise the groups are
    // children of the view's page, not of the list frame itself.
    uint32_t ListFrame() const {
        const uint32_t list = FrameGetChild(m_dialog, GM_FRIENDS_DLG_CHILD_LIST);
        return list ? CtlViewGetPage(FrameGetChild(list, GM_FRIENDS_LIST_CHILD_VIEW)) : 0;
    }
    // As the tests below show, group 0 holds friends who are online, away or busy, 1 offline
    // friends, 2 the ignored, and 3 and 4 the two local categories.
    uint32_t Group(uint32_t group) const { return FrameGetChild(ListFrame(), GM_FRIENDS_ITEM_FIRST_GROUP + group); }
    // An item is either one of the group's add entries or the frame that holds all its friend
    // entries, chosen by the GM_FRIENDS_GROUP_ITEM code.
    uint32_t Item(uint32_t group, uint32_t item) const {
        return FrameGetChild(FrameGetChild(Group(group), GM_FRIENDS_GROUP_CHILD_LIST), item);
    }
    // The names of a group's entries in list order, as their texts show them.
    std::vector<std::string> Names(uint32_t group) const {
        std::vector<std::string> names;
        const uint32_t entries = Item(group, GM_FRIENDS_GROUP_ITEM_ENTRIES);
        for (uint32_t e = FrameGetRelated(entries, FRAME_RELATION_CHILD_FIRST, 0); e;
             e = FrameGetRelated(entries, FRAME_RELATION_CHILD_NEXT, e))
            names.push_back(Coded(FrameGetChild(e, GM_FRIENDS_ENTRY_CHILD_NAME)));
        return names;
    }
    // An entry's frame has the table entry's id as its child code. The result is 0 both when the
    // table lacks the name and when the entry stands in another group, so tests use 0 to show that
    // a friend has left a group.
    uint32_t Entry(uint32_t group, const char16_t* name) const {
        const FriendEntry* entry = FriendFindByName(name);
        return entry ? FrameGetChild(Item(group, GM_FRIENDS_GROUP_ITEM_ENTRIES), entry->id) : 0;
    }
    void Choose(uint32_t group, const char16_t* name, uint32_t action) {
        const uint32_t entry = Entry(group, name);
        // A failed assertion leaves only this helper; the calling test goes on and then fails on
        // its empty call log as well.
        ASSERT_NE(entry, 0u);
        FrameSendMsg(FrameGetChild(entry, GM_FRIENDS_ENTRY_CHILD_ACTION), GM_CHAR_ACTION_MSG_CHOOSE,
                     (void*)(uintptr_t)action, nullptr);
    }
    // The notification carries no data, so the text has to be in the edit control before the
    // parent is told of the change.
    void Type(uint32_t edit, const char16_t* text) {
        CtlEditSetText(edit, text);
        FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    }
    void Enter(uint32_t edit, const char16_t* text) {
        CtlEditSetText(edit, text);
        FrameNotifyParent(edit, CTL_EDIT_NOTIFY_ENTER, nullptr, nullptr);
    }

    // Members are built in this order, so the frame system starts before the test's property
    // context is created; that context becomes current only in SetUp.
    CFrameDriverHarness m_h;
    PropContext* m_previous = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    uint32_t m_dialog = 0;
};

TEST_F(FriendsListTest, FriendsGroupByStatusAndMoveAsTheServerReportsThem) {
    ServerUpdate(STATE_FRIEND, u"Bob", 7);
    ServerUpdate(STATE_IGNORED, u"Troll", 8);
    FriendAdd(u"Zed", u"Zed", FRIEND_CATEGORY_LOCAL1);
    FriendAdd(u"Amy", u"Amy", FRIEND_CATEGORY_LOCAL1);
    Open();
    // A friend whose status is not known yet counts as offline.
    EXPECT_NE(Entry(1, u"Bob"), 0u);
    EXPECT_EQ(Names(2), std::vector<std::string>{"8{\"Troll\"}"});
    // Zed was added first, yet Amy leads: entries are ordered by name, not by arrival.
    EXPECT_EQ(Names(3), (std::vector<std::string>{"8{\"Amy\"}", "8{\"Zed\"}"}));

    ServerStatus(1, u"Bob", u"Bobby");
    EXPECT_EQ(Entry(1, u"Bob"), 0u);
    EXPECT_EQ(Names(0), std::vector<std::string>{"489{\"Bob\",\"Bobby\"}"});
    // Status 0 is offline: back to group 1, where the character is not named.
    ServerStatus(0, u"Bob", u"Bobby");
    EXPECT_TRUE(Names(0).empty());
    EXPECT_EQ(Names(1), std::vector<std::string>{"8{\"Bob\"}"});
}

TEST_F(FriendsListTest, AStatusOfAwayOrBusyShowsBesideTheName) {
    ServerUpdate(STATE_FRIEND, u"Bob", 7);
    // The character has the friend's own name, so the text is the one-name form 8{...} and not the
    // pair 489{...}. Status 2 still counts as online, hence group 0.
    ServerStatus(2, u"Bob", u"Bob");
    Open();
    const uint32_t entry = Entry(0, u"Bob");
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Coded(FrameGetChild(entry, GM_FRIENDS_ENTRY_CHILD_NAME)), "8{\"Bob\"}");
    EXPECT_EQ(Coded(FrameGetChild(entry, GM_FRIENDS_ENTRY_CHILD_STATUS)), "496{}");
}

// A name that carries markup reaches its text as a literal parameter, never as markup.
TEST_F(FriendsListTest, ANameWithMarkupIsShownAsALiteral) {
    FriendAdd(u"<b>x</b>", u"<b>x</b>", FRIEND_CATEGORY_LOCAL2);
    Open();
    EXPECT_EQ(Names(4), std::vector<std::string>{"8{\"<b>x</b>\"}"});
}

// One category filled with a number of entries, and whether the add entry at that group and item
// should still take a name.
struct LimitCase {
    const char* what;
    uint32_t state, entries, group, item;
    bool wantEnabled;
};

class FriendsLimitTest : public FriendsListTest, public testing::WithParamInterface<LimitCase> {};

// A full category disables its add entry, and keeps it disabled after another entry's
// result resets the add entries; removing one enables it again.
TEST_P(FriendsLimitTest, AFullCategoryTakesNoName) {
    const LimitCase& c = GetParam();
    // Two letters counted in base 26 keep the names distinct: 0 gives Paa, 25 gives Paz, 26 gives
    // Pba and 99 gives Pdv.
    for (uint32_t i = 0; i < c.entries; ++i)
        ServerUpdate(c.state, u"P" + std::u16string(1, u'a' + i / 26) + std::u16string(1, u'a' + i % 26), 0);
    Open();
    const uint32_t add = Item(c.group, c.item);
    ASSERT_NE(add, 0u);
    EXPECT_EQ(FrameIsEnabled(add), c.wantEnabled) << c.what;
    // A local entry counts towards neither limit, so the expected state is the same as before it
    // came.
    FriendAdd(u"Local", u"Local", FRIEND_CATEGORY_LOCAL1);
    EXPECT_EQ(FrameIsEnabled(add), c.wantEnabled) << c.what << " after another entry came";
    // Paa is the first name the loop made, so a full category drops by one, from 100 to 99 or from
    // 20 to 19.
    ServerUpdate(0, u"Paa", 0);
    EXPECT_TRUE(FrameIsEnabled(add)) << c.what << " after one was removed";
}

// Each limit is tested from both sides: the last count that leaves room, and the first that does
// not.
INSTANTIATE_TEST_SUITE_P(
    Limits, FriendsLimitTest,
    testing::Values(LimitCase{"99 friends", STATE_FRIEND, 99, 0, GM_FRIENDS_GROUP_ITEM_ADD1, true},
                    LimitCase{"100 friends", STATE_FRIEND, 100, 0, GM_FRIENDS_GROUP_ITEM_ADD1, false},
                    LimitCase{"19 ignored", STATE_IGNORED, 19, 2, GM_FRIENDS_GROUP_ITEM_ADD2, true},
                    LimitCase{"20 ignored", STATE_IGNORED, 20, 2, GM_FRIENDS_GROUP_ITEM_ADD2, false}));

TEST_F(FriendsListTest, ANameTypedIsAddedOrAnEntryOfThatNameMoves) {
    FriendAdd(u"Dana", u"Dana", FRIEND_CATEGORY_LOCAL1);
    Open();
    const uint32_t add = Item(0, GM_FRIENDS_GROUP_ITEM_ADD1);
    // The name is normalised before it is looked up or sent.
    Enter(add, u"  eve  ");
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"FriendUpdate(Eve,Eve,1)"});
    // The add entry stays disabled while its request is unanswered; the server's result for Eve
    // enables it again.
    EXPECT_FALSE(FrameIsEnabled(add));
    ServerUpdate(STATE_FRIEND, u"Eve", 9);
    EXPECT_TRUE(FrameIsEnabled(add));
    Enter(add, u"dana");
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"FriendUpdate(Dana,Dana,1)"});
    // The local entry is dropped as soon as the request is sent, with no server answer in between.
    EXPECT_EQ(FriendFindByName(u"Dana"), nullptr) << "the local entry went to the server";
    // Blanks alone name nobody.
    Enter(add, u"   ");
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(FriendsListTest, EntryActionsReachTheFriendTable) {
    ServerUpdate(STATE_FRIEND, u"Bob", 7);
    ServerUpdate(STATE_IGNORED, u"Troll", 8);
    Open();
    Choose(1, u"Bob", GM_FRIENDS_ACTION_TO_IGNORED);
    Choose(2, u"Troll", GM_FRIENDS_ACTION_REMOVE_IGNORED);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FriendUpdateById(7,Bob,2)", "FriendUpdateById(8,Troll,0)"}));
    // Group 1 offers no whisper: the action is not taken.
    Choose(1, u"Bob", GM_FRIENDS_ACTION_WHISPER);
    // Bob can still be found in group 1 because his move was only requested. The table keeps him
    // there until a server result arrives.
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(FriendsListTest, ARefusedRenameKeepsThePanelWithTheReason) {
    ServerUpdate(STATE_FRIEND, u"Bob", 7);
    Open();
    Choose(1, u"Bob", GM_FRIENDS_ACTION_RENAME);
    const uint32_t panel = FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_RENAME);
    ASSERT_NE(panel, 0u);
    const uint32_t ok = FrameGetChild(panel, GM_FRIENDS_RENAME_CHILD_OK);
    const uint32_t name = FrameGetChild(panel, GM_FRIENDS_RENAME_CHILD_NEW_NAME);
    const uint32_t error = FrameGetChild(panel, GM_FRIENDS_RENAME_CHILD_ERROR);
    EXPECT_FALSE(FrameIsEnabled(ok));
    // A character the name may not hold is marked and named in the error line.
    Type(name, u"Ro\xE000");
    EXPECT_FALSE(FrameIsEnabled(ok));
    EXPECT_TRUE(FrameIsShown(error));
    // U+E000 is the three bytes EE 80 80 in UTF-8, which is how the readable text shows the
    // character.
    EXPECT_EQ(Coded(error), "715{\"Ro\xEE\x80\x80\"}");
    Type(name, u"Robert");
    EXPECT_FALSE(FrameIsShown(error));
    ASSERT_TRUE(FrameIsEnabled(ok));
    FrameNotifyParent(ok, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    // A rename goes out as a lookup of the entry's id with the new name. The panel locks its name
    // field until the answer comes.
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"FriendLookup(7,Robert)"});
    EXPECT_FALSE(FrameIsEnabled(name));

    ServerRenamed(7, u"Robert", 37);
    // The same frame as before, so the panel was kept open and not built anew; its fields can be
    // used again for another try.
    ASSERT_EQ(FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_RENAME), panel);
    EXPECT_TRUE(FrameIsEnabled(name));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(panel, GM_FRIENDS_RENAME_CHILD_CANCEL)));
    EXPECT_EQ(Coded(error), "500{\"Robert\"}");

    ServerRenamed(7, u"Robert", 0);
    EXPECT_EQ(FrameGetChild(Group(1), GM_FRIENDS_GROUP_CHILD_RENAME), 0u);
    // Found by the new name, so the table entry itself was renamed. It is still in group 1, as no
    // status ever came for it.
    EXPECT_NE(Entry(1, u"Robert"), 0u);
}

TEST_F(FriendsListTest, WithoutTheAuthenticationServerThePanelStandsInForTheList) {
    // Set before the window opens, because the window decides on creation whether to show the list
    // or the panel.
    g_fakeComm.authConnected = false;
    Open();
    EXPECT_EQ(ListFrame(), 0u);
    EXPECT_NE(FrameGetChild(m_dialog, GM_FRIENDS_DLG_CHILD_REAUTH), 0u);
    uint32_t usable = 1;
    // The event points at the local variable, so changing that variable and broadcasting the same
    // event again reports the opposite state.
    FrameAppEventMsg event = {NET_RESULT_LOGIN_STATE, 0, sizeof(usable), &usable};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
    EXPECT_NE(ListFrame(), 0u);
    EXPECT_EQ(FrameGetChild(m_dialog, GM_FRIENDS_DLG_CHILD_REAUTH), 0u);
    usable = 0;
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
    EXPECT_NE(FrameGetChild(m_dialog, GM_FRIENDS_DLG_CHILD_REAUTH), 0u);
}

}  // namespace
