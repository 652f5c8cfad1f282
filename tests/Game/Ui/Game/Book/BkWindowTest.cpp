// The book window on the frame system with its real bodies, pages and controls, the test
// archive's art, the authored book table and a faked item client (support/fakes/FakeBookReads.h):
// opening, toggling and replacing books, the art each type loads, the requests the bodies'
// notifications become, the pages a spread shows, and the slot book's and album's drops.
#include "Game/Ui/Game/Book/BkMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Book/BkAlbum.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkPages.h"
#include "Game/Ui/Game/Book/BkSlotBook.h"
#include "Game/Ui/Game/Book/BkTurn.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeBookReads.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// Items of the authored book table's rows: 1 and 5 page-turning books (six pages of kinds 2,
// 1, 1, 1, 0, 0; 1 with the book action), 0 a slot book (three pages, kinds 0, 0, 2), 2 a
// note, 3 an album (five pages, kinds 1, 1, 1, 0, 0), 20 an empty row.
constexpr uint32_t BOOK = 100, BOOK_B = 101, SLOT = 102, NOTE = 103, ALBUM = 104, EMPTY = 105, NOT_BOOK = 106;
constexpr uint32_t PAGE_KIND_1 = 200, PAGE_KIND_2 = 201, PAGE_OTHER = 202;
constexpr uint32_t PLAYER_AGENT = 77;

class BkWindow : public testing::Test {
protected:
    void SetUp() override {
        FrameTestWaitingTexts();
        g_fakeBook = {};
        g_fakeBook.books = {{BOOK, 1}, {BOOK_B, 5}, {SLOT, 0}, {NOTE, 2}, {ALBUM, 3}, {EMPTY, 20}};
        g_fakeBook.kinds = {{BOOK, 0},        {BOOK_B, 0},      {SLOT, 0},      {NOTE, 0},
                            {ALBUM, 0},       {EMPTY, 0},       {NOT_BOOK, 0},  {PAGE_KIND_1, 1},
                            {PAGE_KIND_2, 2}, {PAGE_OTHER, 99}};
        g_fakeBook.inventory = {PAGE_OTHER, PAGE_KIND_1};
        g_fakeUi.controlled = PLAYER_AGENT;
        g_fakeUi.map = MISSION_MAP_OUTPOST;
        m_parent = FrameCreate(1, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        const MathVec2 at = {0, 0}, size = {1024, 768};
        FrameSetRect(m_parent, &at, &size);
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        CallLogTake();
    }

    // The requests and sounds since the last call, without the recording parent's messages.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& call : CallLogTake())
            if (call.rfind("A ", 0) != 0) calls.push_back(call);
        return calls;
    }
    uint32_t Window() { return FrameGetChild(m_parent, BK_VIEW_CHILD_BOOK); }
    uint32_t Body() { return FrameGetChild(Window(), BK_CHILD_BODY); }
    // The game view's part: the window made on the first book, then every book sent to it.
    void Show(uint32_t item, uint32_t sound = 0) {
        if (!Window()) FrameCreate(m_parent, BK_VIEW_STYLE, BK_VIEW_CHILD_BOOK, BkMainProc, nullptr, u"Book");
        const uint32_t words[2] = {item, sound};
        FrameSendMsg(Window(), BK_MSG_OPEN, (void*)words, nullptr);
        m_h.Run(16);
    }
    bool Open() { return Window() && !FrameIsDestroying(Window()); }
    void Notice(uint32_t msg, std::vector<uint32_t> words) {
        FrameSendMsg(Window(), msg, words.data(), nullptr);
        m_h.Run(16);
    }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness m_h;
    uint32_t m_parent = 0;
};

TEST_F(BkWindow, OpeningTheShownBookClosesItAndADetailChangeRefillsIt) {
    Show(BOOK, 332789);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(FrameHasClass(Body(), BkBookProc));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AgentSound(77,332789,4)"}));
    const uint32_t body = Body();
    g_fakeBook.masks[BOOK] = 0x3;
    Notice(UI_MSG_ITEM_CHANGED, {BOOK});
    EXPECT_TRUE(Open());
    EXPECT_EQ(Body(), body);
    EXPECT_EQ(BkContextGet()->bookDef.pageMask, 0x3u);
    Notice(UI_MSG_ITEM_ADDED, {});  // another item in the inventory: the pages refresh
    EXPECT_EQ(Body(), body);
    Show(BOOK);
    EXPECT_FALSE(Open());
    Show(BOOK);  // the view makes the window anew
    EXPECT_TRUE(Open());
}

TEST_F(BkWindow, AnotherBookReusesTheBodyOfItsTypeAndLoadsExactlyItsArt) {
    struct Case {
        uint32_t item;
        FrameProc body;
        uint32_t type;
    };
    const Case CASES[] = {{BOOK, BkBookProc, 0}, {BOOK_B, BkBookProc, 0}, {SLOT, BkSlotBookProc, 1},
                          {ALBUM, BkAlbumProc, 2}, {NOTE, BkNoteProc, 3}};
    // Which book types each art file serves (the art table).
    const uint32_t TYPES[BK_ART_FILES] = {0x2, 0x2, 0x2, 0x1, 0x1, 0x1, 0x3, 0x8, 0x1, 0x1, 0x1};
    uint32_t previous = 0;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.item);
        Show(c.item);
        ASSERT_TRUE(Open());
        EXPECT_TRUE(FrameHasClass(Body(), c.body));
        if (c.item == BOOK_B) {
            EXPECT_EQ(Body(), previous);  // the same type keeps its body
        }
        previous = Body();
        for (uint32_t file = 0; file < BK_ART_FILES; ++file)
            EXPECT_EQ(BkArtIsLoaded(file), (TYPES[file] >> c.type & 1) != 0) << "art file " << file;
    }
}

TEST_F(BkWindow, ItemsThatAreNoBooksAreIgnored) {
    Show(NOT_BOOK);
    EXPECT_FALSE(Open());  // a window made for it alone goes again
    Show(BOOK);
    const uint32_t body = Body();
    Show(EMPTY);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Body(), body);
    EXPECT_EQ(BkContextGet()->itemId, BOOK);
}

TEST_F(BkWindow, BodyNotificationsBecomeTheItemRequests) {
    Show(BOOK);
    CallLogTake();
    FrameNotifyParent(Body(), BK_NOTIFY_ACTION, nullptr, nullptr);
    FrameNotifyParent(Body(), BK_NOTIFY_INSERT, (void*)2, nullptr);  // page 2 has kind 1: the item in the bag
    FrameNotifyParent(Body(), BK_NOTIFY_INSERT, (void*)5, nullptr);  // kind 0: no page item, nothing sent
    FrameNotifyParent(Body(), BK_NOTIFY_TAKE_OUT, (void*)3, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BookAction(100)", "BookPlaceItem(100,200,1)",
                                                       "MoveItem(100,2,4294967295,4294967295)"}));
    FrameNotifyParent(Body(), BK_NOTIFY_CLOSE, nullptr, nullptr);
    m_h.Run(16);
    EXPECT_FALSE(Open());
}

TEST_F(BkWindow, TheBookLeavingOrTheServerClosingEndsTheWindow) {
    Show(BOOK);
    Notice(UI_MSG_ITEM_REMOVED, {0, PAGE_KIND_1});  // another item: a refresh
    EXPECT_TRUE(Open());
    Notice(UI_MSG_ITEM_REMOVED, {0, BOOK});
    EXPECT_FALSE(Open());
    Show(BOOK);
    CallLogTake();
    Notice(UI_MSG_BOOK_CLOSE, {332785});
    EXPECT_FALSE(Open());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AgentSound(77,332785,4)"}));
}

}  // namespace
