// The book model over the authored book table and a faked item client (books, masks, page
// data and page items: support/fakes/FakeBookReads.h), and the rules the book's controls,
// contents rows, album and slot book decide by.
#include "Game/Ui/Game/Book/BkContext.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Book/BkAlbum.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkPages.h"
#include "Game/Ui/Game/Book/BkSlotBook.h"
#include "support/fakes/FakeBookReads.h"

namespace {

// Authored rows: 1 a page-turning book of six pages (kinds 2, 1, 1, 1, 0, 0) with the book
// action; 3 an album of five (its second page removable); 16 an empty row.
constexpr uint32_t ROW_TURNING = 1, ROW_ALBUM = 3, ROW_EMPTY = 16;
// EMPTY is on the empty row, NOT_BOOK has a kind but no entry among the books, and STRANGER's kind
// 77 fits no page of either authored book.
constexpr uint32_t BOOK = 100, ALBUM = 101, PAGE_ITEM = 200, STRANGER = 201, EMPTY = 102, NOT_BOOK = 103;

// A test gets its own prop context and book context over a fresh fake client. The book context
// copies the page mask when a book is set, so a test that changes the fake afterwards has to call
// BkContextSetBook again.
class BkBook : public testing::Test {
protected:
    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        g_fakeBook = {};
        g_fakeBook.books = {{BOOK, ROW_TURNING}, {ALBUM, ROW_ALBUM}, {EMPTY, ROW_EMPTY}};
        g_fakeBook.kinds = {{BOOK, 0}, {ALBUM, 0}, {EMPTY, 0}, {NOT_BOOK, 0}, {PAGE_ITEM, 1}, {STRANGER, 77}};
        // STRANGER comes first, so finding PAGE_ITEM for page 2 takes a match of kinds and not
        // just the first item carried.
        g_fakeBook.inventory = {STRANGER, PAGE_ITEM};
        BkContextCreate();
    }
    void TearDown() override {
        BkContextDestroy();
        g_fakeBook = {};
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(BkBook, OnlyDetailedItemsOfFilledRowsAreBooks) {
    struct Case {
        uint32_t item;
        bool book;
    };
    const Case CASES[] = {{BOOK, true}, {ALBUM, true}, {EMPTY, false}, {NOT_BOOK, false}, {999, false}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(BkContextIsBook(c.item), c.book);
    }
}

TEST_F(BkBook, ContextTakesTheRowAndCutsTheMaskToItsPages) {
    // Bits 0 and 2 are pages 1 and 3. The upper sixteen lie past the six pages and have to be cut
    // off, which leaves 0x5.
    g_fakeBook.masks[BOOK] = 0xFFFF0005;
    BkContextSetBook(BOOK);
    const BkBookDef& def = BkContextGet()->bookDef;
    EXPECT_EQ(def.row, ROW_TURNING);
    EXPECT_EQ(def.bookType, 0u);
    EXPECT_EQ(def.pageCount, 7u);  // six pages and the contents
    EXPECT_EQ(def.flags & BK_BOOK_FLAG_ACTION, BK_BOOK_FLAG_ACTION);
    EXPECT_EQ(def.pageMask, 0x3Fu & 0xFFFF0005);
    EXPECT_TRUE(BkPageIsInserted(1));
    EXPECT_FALSE(BkPageIsInserted(2));
    EXPECT_TRUE(BkPageIsInserted(BK_PAGE_INDEX_TOC));
}

TEST_F(BkBook, PagesOfItemsByTheirKind) {
    BkContextSetBook(BOOK);
    EXPECT_EQ(BkPageOfItem(PAGE_ITEM), 2);  // the first page of kind 1
    EXPECT_EQ(BkPageOfItem(STRANGER), -1);  // a kind of no page of this book
    EXPECT_EQ(BkPageOfItem(999), -1);       // no kind at all
    EXPECT_EQ(BkPageGetItem(2), PAGE_ITEM);
    // Page 1 wants kind 2, which nothing in the inventory has; 0 means no item.
    EXPECT_EQ(BkPageGetItem(1), 0u);
    EXPECT_EQ(BkPageGetItem(BK_PAGE_INDEX_TOC), 0u);
}

TEST_F(BkBook, CaptionsPreferTheMissingTitleOfAMissingPage) {
    g_fakeBook.masks[BOOK] = 0x1;
    // The key is the item number shifted up eight bits with the page counted from 0, so page 1 is
    // stored under 0.
    g_fakeBook.pages[BOOK << 8 | 0] = {u"title 1", u"", u"body 1", u""};
    g_fakeBook.pages[BOOK << 8 | 1] = {u"title 2", u"missing 2", u"", u""};
    g_fakeBook.pages[BOOK << 8 | 2] = {u"title 3", u"", u"", u""};
    BkContextSetBook(BOOK);
    struct Case {
        uint32_t page;
        const char16_t* caption;
    };
    // Page 1 is in and shows its title; page 2 is missing and has a missing title; page 3 is
    // missing without one and falls back on its title; page 4 has no texts, so its caption is
    // null.
    const Case CASES[] = {{1, u"title 1"}, {2, u"missing 2"}, {3, u"title 3"}, {4, nullptr}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.page);
        BkPageInfo info;
        BkPageGetInfo(c.page, &info);
        const char16_t* caption = BkPageGetCaption(&info);
        // A null caption turns into a dash, because a string cannot be built from null and the
        // check should fail in the ordinary way.
        if (c.caption) EXPECT_EQ(std::u16string(caption ? caption : u"-"), c.caption);
        else EXPECT_EQ(caption, nullptr);
    }
    BkPageInfo toc;
    BkPageGetInfo(BK_PAGE_INDEX_TOC, &toc);
    EXPECT_EQ(std::u16string(BkPageGetCaption(&toc)), std::u16string(TextCode(71972)));
    BkPageInfo first;
    BkPageGetInfo(1, &first);
    EXPECT_EQ(first.body, std::u16string(u"body 1"));
    EXPECT_EQ(first.note, nullptr);  // an empty text is none
}

TEST_F(BkBook, DeathPageQueriesPastTheDefinitionsAreFatal) {
    BkContextSetBook(BOOK);
    // The count of 7 includes the contents, so page 6 is the last and 7 the first past the end.
    // The message is matched as a regular expression, hence the escaped plus sign.
    EXPECT_DEATH(BkPageGetItem(7), "pageIndexConst \\+ bookDef.pageStart < bookDef.pageTerm");
}

// A plain TEST without the fixture, so no book context is created for it. GoogleTest runs suites
// whose names end in DeathTest before the others.
TEST(BkBookDeathTest, NoContextIsFatal) { EXPECT_DEATH(BkContextGet(), "s_context"); }

TEST(BkControls, ButtonImages) {
    struct Case {
        uint32_t state, row;
        bool enabled, pushed, hovered;
        int32_t image;
    };
    // In the insert row plain is 12, hover 13 and disabled 14: the third case is hovered as well,
    // so disabled wins over hover.
    const Case CASES[] = {
        {BK_PAGE_BTN_AUTO, BK_PAGE_BTN_ROW_INSERT, true, false, false, 12},
        {BK_PAGE_BTN_AUTO, BK_PAGE_BTN_ROW_INSERT, true, false, true, 13},
        {BK_PAGE_BTN_AUTO, BK_PAGE_BTN_ROW_INSERT, false, false, true, 14},
        {0, BK_PAGE_BTN_ROW_TAKEN, false, false, false, 9},
        {BK_PAGE_BTN_AUTO, BK_PAGE_BTN_ROW_NONE, true, false, false, -1},  // row 5 draws nothing
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.state << "," << c.row);
        EXPECT_EQ(BkBtnPageImage(c.state, c.row, c.enabled, c.pushed, c.hovered), c.image);
    }
    EXPECT_EQ(BkBtnCloseImage(true, true, false), 2);
    EXPECT_EQ(BkBtnCloseImage(true, false, true), 1);
}

TEST(BkControls, PaperBySideTypeAndPicture) {
    EXPECT_EQ(BkPageBackArt(0, BK_SIDE_NONE, false), 11u);  // never given a side: nothing
    EXPECT_EQ(BkPageBackArt(1, 0, false), 0u);
    EXPECT_EQ(BkPageBackArt(0, 1, true), 6u);
    EXPECT_EQ(BkPageBackArt(0, 0, true), 4u);
    EXPECT_EQ(BkPageBackArt(0, 0, false), 3u);
}

TEST(BkPages, ContentsRowButtons) {
    struct Case {
        bool inserted, haveItem;
        uint32_t type;
        BkTocButton want;
    };
    const Case CASES[] = {
        {true, true, 0, {BK_PAGE_BTN_ROW_TAKEN, 0, false}},
        {false, true, 0, {BK_PAGE_BTN_ROW_INSERT, BK_PAGE_BTN_AUTO, true}},
        {false, true, 1, {BK_PAGE_BTN_ROW_SLOT, BK_PAGE_BTN_AUTO, true}},
        {false, false, 0, {BK_PAGE_BTN_ROW_NONE, BK_PAGE_BTN_AUTO, false}},  // no insert without the item
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.inserted << c.haveItem << c.type);
        const BkTocButton b = BkTocEntryButton(c.inserted, c.haveItem, c.type);
        EXPECT_EQ(b.row, c.want.row);
        EXPECT_EQ(b.state, c.want.state);
        EXPECT_EQ(b.enabled, c.want.enabled);
    }
}

TEST(BkPages, ContentsHalvesSplitAtPageTen) {
    struct Case {
        uint32_t pageCount;  // with the contents
        BkTocRange left, right;
    };
    // Ranges run from first up to but not including end. With 12 the left half lists 1 to 9 and
    // the right 10 and 11; with 25 the right end is capped at 19.
    const Case CASES[] = {
        {1, {1, 1, 0}, {1, 1, 1}},      // no page definitions: both halves empty
        {7, {1, 7, 0}, {7, 7, 1}},      // fewer than 10 pages: the right half is empty (the picture)
        {12, {1, 10, 0}, {10, 12, 1}},  // the right half lists from page 10
        {19, {1, 10, 0}, {10, 19, 1}},  // pages 10 to 18
        {25, {1, 10, 0}, {10, 19, 1}},  // never past page 18
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.pageCount);
        BkTocRange halves[2];
        BkTocHalves(c.pageCount, halves);
        for (int i = 0; i < 2; ++i) {
            const BkTocRange& want = i ? c.right : c.left;
            EXPECT_EQ(halves[i].first, want.first);
            EXPECT_EQ(halves[i].end, want.end);
            EXPECT_EQ(halves[i].side, want.side);
        }
    }
}

TEST(BkAlbum, SevenSlotsFillRowsOfThree) {
    const MathVec2 slot = {64, 64};
    const MathVec2 size = BkAlbumGridSize(7, slot);
    EXPECT_EQ(size.x, 192);
    EXPECT_EQ(size.y, 192);  // rows of 3, 3 and 1
    // The column is the index modulo 3 and the row the index divided by 3: slot 2 is in column 2,
    // slot 3 starts row 1 and slot 6 starts row 2.
    EXPECT_EQ(BkAlbumSlotPos(2, slot).x, 128);
    EXPECT_EQ(BkAlbumSlotPos(3, slot).x, 0);
    EXPECT_EQ(BkAlbumSlotPos(3, slot).y, 64);
    EXPECT_EQ(BkAlbumSlotPos(6, slot).y, 128);
}

TEST_F(BkBook, DropsTakeOnlyMissingPagesOfThisBook) {
    g_fakeBook.kinds[PAGE_ITEM] = 2;  // the album's first page (kinds 1, 1, 0, 0, 0)
    BkContextSetBook(ALBUM);
    EXPECT_EQ(BkAlbumDragAnswer(STRANGER), BK_DRAG_REFUSE);  // another book's page
    g_fakeBook.kinds[PAGE_ITEM] = 1;
    BkContextSetBook(ALBUM);
    EXPECT_EQ(BkAlbumDragAnswer(PAGE_ITEM), BK_DRAG_ACCEPT);
    // The album's second page is of kind 1 as well and still missing, yet the drop is refused: the
    // item counts for the first page of its kind.
    g_fakeBook.masks[ALBUM] = 0x1;  // that page is in already
    BkContextSetBook(ALBUM);
    EXPECT_EQ(BkAlbumDragAnswer(PAGE_ITEM), BK_DRAG_REFUSE);
    EXPECT_FALSE(BkAlbumCanDragOut(1));  // inserted, but its page may not be taken out
}

TEST_F(BkBook, SlotBookWithAPageInRefusesEveryDrop) {
    BkContextSetBook(BOOK);
    BkSlotState state;
    BkSlotInit(&state);
    EXPECT_EQ(BkSlotDragAnswer(&state, PAGE_ITEM), BK_DRAG_ACCEPT);
    state.pageItem = PAGE_ITEM;
    EXPECT_EQ(BkSlotDragAnswer(&state, PAGE_ITEM), BK_DRAG_REFUSE);  // the one it holds
    state.pageItem = -1;
    // Bit 5 is page 6, not page 2 where PAGE_ITEM would belong, so a different page being in is
    // enough to refuse the drop.
    g_fakeBook.masks[BOOK] = 0x20;
    BkContextSetBook(BOOK);
    EXPECT_EQ(BkSlotDragAnswer(&state, PAGE_ITEM), BK_DRAG_REFUSE);
}

TEST_F(BkBook, SlotCoverOpensOnlyOnAConfirmedState) {
    BkContextSetBook(BOOK);
    BkSlotState state;
    BkSlotInit(&state);
    state.open = false;
    state.cover.target.x = 0;
    state.shownPage = 2;  // asked to insert; the server has not answered
    // 600 steps of a sixtieth are ten seconds, long enough for the cover to settle near 0, and it
    // must not open during them.
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(BkSlotCoverStep(&state, 1.0f / 60));
    EXPECT_LT(state.cover.value.x, 0.1f);
    // Bit 1 is page 2, the page shown. With it confirmed a single step returns true, marks the
    // book open and sends the cover toward 1.
    g_fakeBook.masks[BOOK] = 0x2;
    BkContextSetBook(BOOK);
    EXPECT_TRUE(BkSlotCoverStep(&state, 1.0f / 60));
    EXPECT_TRUE(state.open);
    EXPECT_EQ(state.cover.target.x, 1.0f);
}

}  // namespace
