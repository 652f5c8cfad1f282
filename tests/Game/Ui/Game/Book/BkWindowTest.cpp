// The book window on the frame system with its real bodies, pages and controls, the test
// archive's art, the authored book table and a faked item client (support/fakes/FakeBookReads.h):
// opening, toggling and replacing books, the art each type loads, the requests the bodies'
// notifications become, the pages a spread shows, and the slot book's and album's drops.
#include "Game/Ui/Game/Book/BkMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameMouseInternal.h"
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
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeBookReads.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// Items of the authored book table's rows: 1 and 9 page-turning books (1 of six pages of kinds
// 2, 1, 1, 1, 0, 0 with the book action), 0 a slot book (three pages, kinds 0, 0, 2), 2 a
// note, 3 an album (five pages, kinds 1, 1, 1, 0, 0; only the second may be taken out again),
// 16 an empty row.
constexpr uint32_t BOOK = 100, BOOK_B = 101, SLOT = 102, NOTE = 103, ALBUM = 104, EMPTY = 105, NOT_BOOK = 106;
constexpr uint32_t PAGE_KIND_1 = 200, PAGE_KIND_2 = 201, PAGE_OTHER = 202;
constexpr uint32_t PLAYER_AGENT = 77;

class BkWindow : public testing::Test {
protected:
    void SetUp() override {
        FrameTestWaitingTexts();
        g_fakeBook = {};
        g_fakeBook.books = {{BOOK, 1}, {BOOK_B, 9}, {SLOT, 0}, {NOTE, 2}, {ALBUM, 3}, {EMPTY, 16}};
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

    // The page a holder of the body's sheet holds (sheet children: 0 left, 1 right, 4 and 5
    // the contents halves).
    uint32_t SheetPage(uint32_t sheet, uint32_t holder) {
        return FrameGetChild(FrameGetChild(FrameGetChild(Body(), sheet), holder), 0);
    }
    static uint32_t Rows(uint32_t page, uint32_t view) { return CtlViewGetPage(FrameGetChild(page, view)); }
    static bool Shown(uint32_t parent, uint32_t code) { return FrameIsShown(FrameGetChild(parent, code)); }
    // What a drag of the item over (resultOut) or dropped on the body answers.
    int32_t DragOver(uint32_t item) {
        int32_t answer = -1;
        FrameDragMsg m = {};
        m.value = BK_DRAG_ITEM;
        m.data = &item;
        m.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(Body()), FRAME_MSG_DRAG_OVER, &m, nullptr);
        return answer;
    }
    void Drop(uint32_t item) {
        int32_t answer = 0;
        FrameDragMsg m = {};
        m.value = BK_DRAG_ITEM;
        m.data = &item;
        m.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(Body()), FRAME_MSG_DROP, &m, nullptr);
        m_h.Run(16);
    }
    void Mouse(uint32_t msg, float x, float y, uint32_t frame = 0) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.x = x;
        m.y = y;
        m.over = 1;
        m.buttonState = msg == FRAME_MSG_MOUSE_UP ? 0 : 1u << FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame ? frame : Body()), msg, &m, nullptr);
    }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness m_h;
    uint32_t m_parent = 0;
};

TEST_F(BkWindow, OpeningTheShownBookClosesItAndADetailChangeRefillsIt) {
    Show(BOOK, 332789);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(FrameHasClass(Body(), BkBookProc));
    EXPECT_EQ(FrameGetMouseFlags(Window()), 0u);  // the pointer goes past the window to the world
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

TEST_F(BkWindow, ContentsOfABookOfSixPagesListThemLeftAndShowThePictureRight) {
    Show(BOOK);
    const uint32_t left = SheetPage(0, 4), right = SheetPage(0, 5);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(Shown(left, BK_TOC_ROWS));
    EXPECT_FALSE(Shown(left, BK_TOC_PICTURE));
    for (uint32_t page = 1; page <= 6; ++page) EXPECT_NE(CtlFrameListGetItemFrameId(Rows(left, BK_TOC_ROWS), page), 0u);
    EXPECT_EQ(CtlFrameListGetItemFrameId(Rows(left, BK_TOC_ROWS), 7), 0u);
    EXPECT_FALSE(Shown(right, BK_TOC_ROWS));
    EXPECT_TRUE(Shown(right, BK_TOC_PICTURE));
    EXPECT_TRUE(Shown(right, BK_TOC_CAPTION));  // the book's caption text is not "none"
    // A missing page with its page item in the bag can be inserted from its row; one without
    // cannot. Page-turning books number their rows.
    struct Case {
        uint32_t page;
        bool enabled;
    };
    for (const Case& c : {Case{2, true}, Case{5, false}}) {
        SCOPED_TRACE(c.page);
        const uint32_t row = CtlFrameListGetItemFrameId(Rows(left, BK_TOC_ROWS), c.page);
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(row, BK_TOC_ROW_BUTTON)), c.enabled);
        EXPECT_TRUE(Shown(row, BK_TOC_ROW_NUMBER));
        EXPECT_TRUE(Shown(row, BK_TOC_ROW_LEADER));
    }
}

TEST_F(BkWindow, SpreadsShowInsertOnlyWithThePageItemAndTakeOutOnlyForRemovablePages) {
    g_fakeBook.masks[BOOK] = 0x1;  // page 1 in (its flags do not let it out again)
    g_fakeBook.pages[BOOK << 8 | 0] = {u"Title", u"", u"Body", u""};
    struct Case {
        uint32_t page;
        uint32_t map;
        bool picture, takeOut, actionEnabled, mark, insert;
    };
    const Case CASES[] = {
        {1, MISSION_MAP_OUTPOST, true, false, true, false, false},
        {2, MISSION_MAP_OUTPOST, false, false, true, true, true},  // kind 1: the item in the bag
        {5, 1, false, false, false, true, false},                    // kind 0: none; the action waits for an outpost
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.page);
        g_fakeUi.map = c.map;
        Show(BOOK);
        // A contents row's "go to": the book turns to the page.
        FrameNotifyParent(FrameGetChild(Body(), 0), BK_SHEET_NOTIFY_GO_TO, (void*)(uintptr_t)c.page, nullptr);
        for (int i = 0; i < 150; ++i) m_h.Run(16);
        const uint32_t sheet = SheetPage(0, 0) ? 0 : 1;
        const uint32_t left = SheetPage(sheet, 0), right = SheetPage(sheet, 1);
        ASSERT_TRUE(left && right);
        EXPECT_EQ(Shown(left, BK_LEFT_PICTURE), c.picture);
        EXPECT_EQ(Shown(left, BK_LEFT_TAKE_OUT), c.takeOut);
        EXPECT_TRUE(Shown(left, BK_LEFT_ACTION));  // the book has the book action
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(left, BK_LEFT_ACTION)), c.actionEnabled);
        EXPECT_EQ(Shown(right, BK_RIGHT_MARK), c.mark);
        EXPECT_EQ(Shown(right, BK_RIGHT_INSERT), c.insert);
        EXPECT_EQ(Shown(right, BK_RIGHT_BODY), c.page == 1);  // the one page with a body text
        Show(BOOK);  // closes it for the next case
    }
}

TEST_F(BkWindow, PressesOnThePagesReachTheBodyPastAllButTheirLiveButtons) {
    Show(BOOK);
    const uint32_t body = Body(), left = SheetPage(0, 4);
    const MathRect book = IFrame::FrameFromId(body)->rect.m_outer;
    auto under = [](MathVec2 at) {
        int32_t element = 0;
        const auto* frame = IFrame::FrameFindUnderPoint(&at, FRAME_MOUSE_LEFT, &element);
        return frame ? frame->msg.m_id : 0u;
    };
    auto centre = [](uint32_t frame) {
        const MathRect r = IFrame::FrameFromId(frame)->rect.m_outer;
        return MathVec2{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    };
    auto rowButton = [&](uint32_t page) {
        return FrameGetChild(CtlFrameListGetItemFrameId(Rows(left, BK_TOC_ROWS), page), BK_TOC_ROW_BUTTON);
    };
    // The book's corners (client space counts upward) and the button of a page without its item.
    EXPECT_EQ(under({book.x0 + 480, book.y0 + 20}), body);
    EXPECT_EQ(under({book.x0 + 30, book.y0 + 430}), body);
    EXPECT_EQ(under(centre(rowButton(5))), body);
    // The button of a page whose item is in the bag inserts it.
    EXPECT_EQ(under(centre(rowButton(2))), rowButton(2));
}

TEST_F(BkWindow, PagesScrollWithTheBooksOwnScrollBar) {
    Show(BOOK);
    FrameProc proc = nullptr;
    FrameSendMsg(FrameGetChild(SheetPage(0, 4), BK_TOC_ROWS), CTL_VIEW_MSG_SCROLL_BAR_PROC, nullptr, &proc);
    EXPECT_EQ(proc, BkScrollBarProc);
    // Its arrows: parts 1 and 2, pressed or not; the other parts draw art of their own.
    struct Case {
        uint32_t part;
        bool pressed;
        int32_t image;
    };
    const Case CASES[] = {{1, false, 1}, {1, true, 3}, {2, false, 0}, {2, true, 2}, {3, true, -1}, {4, false, -1}};
    for (const Case& c : CASES) EXPECT_EQ(BkScrollImage(c.part, c.pressed), c.image) << c.part << c.pressed;
}

TEST_F(BkWindow, APageTurnedByDragPlaysItsSoundThroughTheInterface) {
    Show(BOOK);
    Calls();
    // Client space counts upward: y 225 is the middle of the 450-unit book.
    Mouse(FRAME_MSG_MOUSE_DOWN, 400, 225);
    Mouse(FRAME_MSG_MOUSE_MOVE, 100, 225);
    Mouse(FRAME_MSG_MOUSE_UP, 100, 225);
    std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("Sound(332789,", 0), 0u) << calls[0];
    for (int i = 0; i < 120; ++i) m_h.Run(16);
    // Page 1 lies open on one sheet; the contents are gone from both.
    EXPECT_NE(SheetPage(0, 0) != 0, SheetPage(1, 0) != 0);
    EXPECT_EQ(SheetPage(0, 4) | SheetPage(1, 4), 0u);
}

TEST_F(BkWindow, SlotBookListsOnlyTheDroppedPageAndRefusesOnceAPageIsIn) {
    g_fakeBook.inventory = {PAGE_OTHER, PAGE_KIND_1, PAGE_KIND_2};
    Show(SLOT);
    const uint32_t contents = FrameGetChild(FrameGetChild(Body(), BK_SLOT_CHILD_TOC), 0);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Body(), BK_SLOT_CHILD_TOC)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Body(), BK_SLOT_CHILD_PAGE)));
    const uint32_t ROWS = 3, HINT = 5, NOTE_TEXT = 0;
    auto listed = [&](uint32_t page) { return CtlFrameListGetItemFrameId(Rows(contents, ROWS), page); };
    Array<char16_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(contents, NOTE_TEXT), &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), FrameTestReadableText(TextCode(72194)));
    EXPECT_EQ(listed(1) | listed(2) | listed(3), 0u);
    EXPECT_FALSE(Shown(contents, HINT));

    EXPECT_EQ(DragOver(PAGE_OTHER), (int32_t)BK_DRAG_REFUSE);  // another book's page
    Drop(PAGE_OTHER);
    EXPECT_EQ(listed(3), 0u);
    EXPECT_EQ(DragOver(PAGE_KIND_2), (int32_t)BK_DRAG_ACCEPT);
    Drop(PAGE_KIND_2);
    const uint32_t row = listed(3);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(listed(1), 0u);
    EXPECT_FALSE(Shown(row, BK_TOC_ROW_NUMBER));  // slot books list without numbers or leader
    EXPECT_FALSE(Shown(row, BK_TOC_ROW_LEADER));
    EXPECT_TRUE(Shown(contents, HINT));
    EXPECT_EQ(DragOver(PAGE_KIND_2), (int32_t)BK_DRAG_REFUSE);  // the one it holds already

    g_fakeBook.masks[SLOT] = 0x4;
    Notice(UI_MSG_ITEM_CHANGED, {SLOT});
    EXPECT_EQ(DragOver(PAGE_KIND_1), (int32_t)BK_DRAG_REFUSE);
    EXPECT_EQ(DragOver(PAGE_KIND_2), (int32_t)BK_DRAG_REFUSE);
}

TEST_F(BkWindow, SlotBookPictureDragsTheDroppedPageItemOnlyOnceOneIsThere) {
    g_fakeBook.inventory = {PAGE_KIND_2};
    Show(SLOT);
    const uint32_t contents = FrameGetChild(FrameGetChild(Body(), BK_SLOT_CHILD_TOC), 0);
    const uint32_t slot = FrameGetChild(contents, 2);
    Mouse(FRAME_MSG_MOUSE_DOWN, 10, 10, slot);  // no page item yet: nothing to drag
    Mouse(FRAME_MSG_MOUSE_MOVE, 20, 10, slot);
    EXPECT_EQ(FrameGetDragSource(), 0u);
    Drop(PAGE_KIND_2);
    Mouse(FRAME_MSG_MOUSE_DOWN, 10, 10, slot);
    Mouse(FRAME_MSG_MOUSE_MOVE, 11, 11, slot);  // under 3 units
    EXPECT_EQ(FrameGetDragSource(), 0u);
    Mouse(FRAME_MSG_MOUSE_MOVE, 13, 10, slot);
    EXPECT_EQ(FrameGetDragSource(), slot);
    FrameCancelDrag();
    m_h.Run(16);
    EXPECT_EQ(FrameGetDragSource(), 0u);
}

TEST_F(BkWindow, AlbumSlotsTipTheirPagesAndDropsAskForTheInsert) {
    g_fakeBook.pages[ALBUM << 8 | 0] = {u"Harbour", u"", u"", u""};
    g_fakeBook.masks[ALBUM] = 0x1;
    Show(ALBUM);
    const uint32_t grid = FrameGetChild(Body(), BK_ALBUM_CHILD_SLOTS);
    for (uint32_t page = 1; page <= 5; ++page) EXPECT_NE(FrameGetChild(grid, page), 0u) << page;
    EXPECT_EQ(FrameGetChild(grid, 6), 0u);
    EXPECT_TRUE(FrameIsTipActive(FrameGetChild(grid, 1)));   // inserted: its title
    EXPECT_TRUE(FrameIsTipActive(FrameGetChild(grid, 2)));   // missing, its item in the bag
    EXPECT_FALSE(FrameIsTipActive(FrameGetChild(grid, 4)));  // missing, no item
    EXPECT_EQ(DragOver(PAGE_KIND_1), (int32_t)BK_DRAG_REFUSE);  // its page (the first of kind 1) is in
    g_fakeBook.masks[ALBUM] = 0;
    Notice(UI_MSG_ITEM_CHANGED, {ALBUM});
    Calls();
    EXPECT_EQ(DragOver(PAGE_KIND_1), (int32_t)BK_DRAG_ACCEPT);
    Drop(PAGE_KIND_1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BookPlaceItem(104,200,0)"}));
}

TEST_F(BkWindow, AlbumPagesComeOutByDragOnlyWhenInsertedAndRemovable) {
    g_fakeBook.masks[ALBUM] = 0x3;  // pages 1 and 2 are in; the table lets only 2 out again
    Show(ALBUM);
    const uint32_t grid = FrameGetChild(Body(), BK_ALBUM_CHILD_SLOTS);
    struct Case {
        uint32_t page;
        bool drags;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, false}}) {  // 3 is missing
        SCOPED_TRACE(c.page);
        const uint32_t slot = FrameGetChild(grid, c.page);
        Mouse(FRAME_MSG_MOUSE_DOWN, 10, 10, slot);
        Mouse(FRAME_MSG_MOUSE_MOVE, 11, 11, slot);  // under 3 units: still a press
        EXPECT_EQ(FrameGetDragSource(), 0u);
        Mouse(FRAME_MSG_MOUSE_MOVE, 14, 10, slot);
        EXPECT_EQ(FrameGetDragSource(), c.drags ? slot : 0u);
        if (c.drags) {
            // What the inventory's slot takes on the drop: the book and the page's place in it.
            const IFrame::FrameDragState& drag = IFrame::FrameDragGetState();
            ASSERT_EQ(drag.value, BK_DRAG_PAGE);
            const BkPageDrag* payload = (const BkPageDrag*)drag.data;
            EXPECT_EQ(payload->bookItemId, ALBUM);
            EXPECT_EQ(payload->page, c.page - 1);
        }
        FrameCancelDrag();
        Mouse(FRAME_MSG_MOUSE_UP, 14, 10, slot);
        m_h.Run(16);
    }
}

}  // namespace
