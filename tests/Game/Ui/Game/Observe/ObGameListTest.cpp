/*
 * Drives the list of observable games through its messages and reads the result back from the
 * frames it builds. A test puts games into the fake observe table, GameList sends each record to
 * the list, and the list files it as an entry under a category, with a card for the selected game.
 * The table and the list are separate, so a test can change one without the other. Notifications
 * to the parent are logged and searched as text.
 */
#include "Game/Ui/Game/Observe/ObGameList.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstTime.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeObReads.h"
#include "support/fakes/FakeUiPrefs.h"
#include "support/fakes/FakeUiTabard.h"

// The game list under a recording parent, over an observe table of the test's own: which
// category a match lands in, the remembered collapsed state, what the card shows and what a
// removal does to the selection.

namespace {

struct CategoryCase {
    uint32_t gameType, eventId, code;
};
// For type 0 the event id decides: 1 and 24 give category 0, 0 gives 10, and 25, 100 and 102 give
// 12. The rows for other types pair each type with one code, such as 5 with 8 and 6 with 9. The
// tests below use these codes to find a game's category.
constexpr CategoryCase CATEGORY_CASES[] = {
    {0, 1, 0},  {0, 24, 0},  {0, 0, 10}, {0, 25, 12}, {0, 100, 12}, {0, 102, 12}, {9, 0, 1}, {8, 3, 2},
    {2, 0, 3},  {3, 0, 4},   {4, 0, 5},  {7, 0, 6},   {1, 0, 7},     {5, 0, 8},     {6, 0, 9}, {10, 0, 13},
};

// driver is the first member, so it exists before the constructor creates frames and is still
// there when the destructor destroys them.
struct GameList {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0;
    uint32_t list = 0;
    GameList() {
        // The fake table, the preferences and the call log are global. Without these resets, a
        // category collapsed in one test would start collapsed in the next.
        FakeObReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
        CallLogTake();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Select");
        list = FrameCreate(parent, FRAME_STYLE_FILL, 1, ObGameListProc, nullptr, u"Games");
        FrameLayoutRun();
        driver.Frames().LogOnly({FRAME_MSG_NOTIFY});
    }
    ~GameList() {
        FrameDestroy(parent);
        FakeObReset();
    }
    // Sends the record held by the fake table, so FakeObAddGame must come first; a key the table
    // lacks sends nothing.
    void Add(uint32_t key) {
        for (const FakeObGame& g : g_fakeOb.games)
            if (g.info.gameKey == key) FrameSendMsg(list, OB_GAME_LIST_MSG_ADD, (void*)&g.info, nullptr);
    }
    uint32_t Categories() const { return CtlViewGetPage(FrameGetChild(list, OB_GAME_LIST_CHILD_CATEGORIES)); }
    uint32_t Category(uint32_t code) const { return CtlFrameListGetItemFrameId(Categories(), code); }
    // Entries hang below their category by game key: Entry(3, 62) is the row of game 62 in
    // category 3.
    uint32_t Entry(uint32_t code, uint32_t key) const {
        return FrameGetChild(FrameGetChild(Category(code), OB_GAME_CATEGORY_CHILD_ENTRIES), key);
    }
    uint32_t Card(uint32_t child) const { return FrameGetChild(FrameGetChild(list, OB_GAME_LIST_CHILD_CARD), child); }
    std::vector<uint32_t> Keys(uint32_t selector) const {
        Array<uint32_t> keys(8);
        FrameSendMsg(list, OB_GAME_LIST_MSG_GET_KEYS, (void*)(uintptr_t)selector, &keys);
        return std::vector<uint32_t>(keys.Ptr(), keys.Ptr() + keys.Count());
    }
    uint32_t SelectFirst() const {
        uint32_t key = 0;
        FrameSendMsg(list, OB_GAME_LIST_MSG_SELECT_FIRST, nullptr, &key);
        return key;
    }
};

uint32_t ChildCount(uint32_t frame) {
    uint32_t n = 0;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        ++n;
    return n;
}

std::string Text(uint32_t frame) {
    Array<char16_t> coded(64);
    CtlTextGetCodedText(frame, &coded);
    // An empty result becomes an empty string, so the buffer is not read when nothing was written
    // to it.
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
}

}  // namespace

TEST(ObGameList, CategoryCodesFollowTheKindOfMatch) {
    for (const CategoryCase& c : CATEGORY_CASES) {
        SCOPED_TRACE(testing::Message() << "type " << c.gameType << " event " << c.eventId);
        EXPECT_EQ(ObGameCategoryCode(c.gameType, c.eventId), c.code);
    }
}

TEST(ObGameList, SpecialEventsShareOneCategoryEachWithItsOwnEventName) {
    GameList l;
    FakeObAddGame(11, 0, 1);
    FakeObAddGame(12, 0, 24);
    FakeObAddGame(13, 0, 100);
    FakeObAddGame(14, 0, 101);
    for (uint32_t key = 11; key <= 14; ++key) l.Add(key);
    // Events 1 and 24 share category 0, and 100 and 101 share category 12, so four games make two
    // categories.
    EXPECT_EQ(ChildCount(l.Categories()), 2u);
    EXPECT_TRUE(l.Entry(0, 12));
    EXPECT_TRUE(l.Entry(12, 14));
    EXPECT_EQ(Text(FrameGetChild(l.Entry(0, 11), OB_GAME_ENTRY_CHILD_EVENT)), "2684{}");
    EXPECT_EQ(Text(FrameGetChild(l.Entry(0, 12), OB_GAME_ENTRY_CHILD_EVENT)), "59962{}");
    EXPECT_FALSE(FrameGetChild(l.Entry(12, 13), OB_GAME_ENTRY_CHILD_EVENT));
    EXPECT_EQ(Text(FrameGetChild(l.Entry(12, 13), OB_GAME_ENTRY_CHILD_TITLE)), "835{\"Red\",\"Blue\"}");
}

TEST(ObGameList, CollapsedCategoriesZeroToEightAreRemembered) {
    GameList l;
    FakeObAddGame(21, 5, 0);  // category 8
    FakeObAddGame(22, 6, 0);  // category 9: no preference
    l.Add(21);
    l.Add(22);
    for (uint32_t code : {8u, 9u})
        FrameNotifyParent(FrameGetChild(l.Category(code), OB_GAME_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN,
                          nullptr, nullptr);
    // The flag number is 27 plus the category code, so category 8 sets flag 35. Category 9
    // collapses as well but is not stored, so after the clear only game 21 comes back collapsed.
    EXPECT_EQ(PrGetFlag(27 + 8), 1u);
    EXPECT_EQ(l.Keys(OB_GAME_KEYS_COLLAPSED), (std::vector<uint32_t>{21, 22}));
    EXPECT_NE(l.driver.Frames().Take().find("FRAME_MSG_NOTIFY 7 "), std::string::npos);  // the parent hears of it

    FrameSendMsg(l.list, OB_GAME_LIST_MSG_CLEAR, nullptr, nullptr);
    l.Add(21);
    l.Add(22);
    EXPECT_EQ(l.Keys(OB_GAME_KEYS_COLLAPSED), (std::vector<uint32_t>{21}));
    EXPECT_EQ(l.Keys(OB_GAME_KEYS_EXPANDED), (std::vector<uint32_t>{22}));
    EXPECT_EQ(l.Keys(OB_GAME_KEYS_ALL), (std::vector<uint32_t>{21, 22}));
}

TEST(ObGameList, AOneTeamMatchShowsNoOpponentAndAPlainTabard) {
    GameList l;
    FakeObAddGame(31, 1, 0, 0, 5, u"Solo", nullptr);
    l.Add(31);
    EXPECT_EQ(l.SelectFirst(), 31u);
    // Type 1 belongs to category 7. With a null second team, text 834 takes the opponent's place
    // both in the entry's title and on the card.
    EXPECT_EQ(Text(FrameGetChild(l.Entry(7, 31), OB_GAME_ENTRY_CHILD_TITLE)), "835{\"Solo\",834{}}");
    EXPECT_EQ(Text(l.Card(OB_GAME_CARD_CHILD_TEAM2)), "834{}");
    EXPECT_EQ(g_fakeUiTabardLastColor, 7u);
    EXPECT_TRUE(FrameIsShown(l.Card(OB_GAME_CARD_CHILD_TIME)));
}

// The list's mission comes from the server: one past the mission table gets no icon and no
// mission name on its card, logged, where it once ended the program.
TEST(ObGameList, AMissionPastTheTableShowsNoIconAndNoName) {
    GameList l;
    CLogCapture log;
    // MISSIONS is one past the last valid index, the smallest value that must be refused. The game
    // below takes a far larger one, 0xFFFF, through the card.
    EXPECT_EQ(ObGameEntryIcon(40, MISSIONS), OB_GAME_NO_ICON);
    EXPECT_TRUE(log.Contains("past the"));
    FakeObAddGame(51, 2, 0, 0xFFFF, 5);
    l.Add(51);
    EXPECT_EQ(l.SelectFirst(), 51u);
    EXPECT_EQ(Text(l.Card(OB_GAME_CARD_CHILD_MISSION)), "0{}");  // the empty text
}

TEST(ObGameList, TheCardCountsWholeMinutesOnFromTheListValue) {
    GameList l;
    FakeObAddGame(41, 2, 0, 0, 5);
    l.Add(41);
    // The clock is fixed before the selection so that the moment the card starts counting from is
    // known.
    TimeTestSetProcessMs(true, 1000000);
    l.SelectFirst();
    const std::string five = FrameTestReadableText(ConstTimeFormatElapsed(5 * 60));
    EXPECT_EQ(Text(l.Card(OB_GAME_CARD_CHILD_TIME)), "829{" + five + "}");
    TimeTestSetProcessMs(true, 1000000 + 30000);
    l.driver.Run(30000);
    EXPECT_EQ(Text(l.Card(OB_GAME_CARD_CHILD_TIME)), "829{" + five + "}");
    TimeTestSetProcessMs(true, 1000000 + 61000);
    // The process clock and the driver's frame time are moved separately and have to agree: 30000
    // + 31000 ms of frames against 61000 ms of clock. After 30 s the card still shows 5 minutes;
    // after 61 s one whole minute has passed and it shows 6.
    l.driver.Run(31000);
    EXPECT_EQ(Text(l.Card(OB_GAME_CARD_CHILD_TIME)), "829{" + FrameTestReadableText(ConstTimeFormatElapsed(6 * 60)) + "}");
    // Releases the fixed clock, which would otherwise carry over into later tests.
    TimeTestSetProcessMs(false, 0);
}

TEST(ObGameList, RemovingTheSelectedMatchDropsItsCategoryAndTheSelection) {
    GameList l;
    FakeObAddGame(51, 3, 0);
    FakeObAddGame(52, 4, 0);
    l.Add(51);
    l.Add(52);
    EXPECT_EQ(l.SelectFirst(), 51u);
    // Empties the log so that the notification 9 found below comes from the removal and not from
    // the selection.
    l.driver.Frames().Take();
    FrameSendMsg(l.list, OB_GAME_LIST_MSG_REMOVE, (void*)(uintptr_t)51, nullptr);
    // Type 3 is category 4 and type 4 is category 5. Game 51 was alone in category 4, so that
    // category goes with it, and the hidden card shows that the selection did not move on to game
    // 52.
    EXPECT_FALSE(l.Category(4));
    EXPECT_TRUE(l.Category(5));
    EXPECT_FALSE(FrameIsShown(l.Card(OB_GAME_CARD_CHILD_TIME)));
    EXPECT_NE(l.driver.Frames().Take().find("FRAME_MSG_NOTIFY 9 "), std::string::npos);
}

TEST(ObGameList, AMatchTheTableNoLongerHoldsSortsLastAndShowsNoCard) {
    GameList l;
    FakeObAddGame(61, 2, 0, 0, 3);
    FakeObAddGame(62, 2, 0, 0, 9);
    l.Add(61);
    // Only the table loses the game; the list keeps an entry whose key can no longer be looked up.
    // The removal has to follow the Add, which reads the table.
    FakeObRemoveGame(61);
    CLogCapture log;
    l.Add(62);  // sorting meets the key that left the table
    EXPECT_TRUE(log.Contains("no longer listed"));
    const uint32_t entries = FrameGetChild(l.Category(3), OB_GAME_CATEGORY_CHILD_ENTRIES);
    // Game 61 was added first, so finding 62 at the front shows that the sort moved the unknown
    // key behind it.
    EXPECT_EQ(FrameGetRelated(entries, FRAME_RELATION_CHILD_FIRST, 0), l.Entry(3, 62));
    FrameSendMsg(FrameGetChild(l.list, OB_GAME_LIST_CHILD_CARD), OB_GAME_CARD_MSG_SHOW, (void*)(uintptr_t)61, nullptr);
    EXPECT_FALSE(FrameIsShown(l.Card(OB_GAME_CARD_CHILD_TEAM1)));
}
