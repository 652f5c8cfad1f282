// The item table through the protocol: records and details, names, files, books, markets,
// loot assignments, ground items, and the server input the client refuses.
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCliFixture.h"
#include "support/FrameHarnessText.h"

namespace {

// Packs a modifier word with the id from bit 20, a1 from bit 8 and lo in the low byte. Word(528,
// 0, 7) is 0x210 << 20 | 7 = 0x21000007.
uint32_t Word(uint32_t id, uint32_t a1 = 0, uint32_t lo = 0) { return id << 20 | a1 << 8 | lo; }

class ItemCliItems : public ItemCliFixture {};

}  // namespace

TEST_F(ItemCliItems, GeneralUpdateOfABagItemKeepsItsPlaceButLosesItsDetails) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Full(7, 2, 0, {Word(528, 0, 7)}, 3));
    ASSERT_TRUE(Place(1, 7, 10, 2));
    // Set by hand, as sets 0 and 2, so that the test can tell whether the update keeps the mask
    // without needing equip set messages.
    Item(7)->equipSetMask = 0x5;
    // A general record for a known id updates the item where it is. What came with the details
    // goes, so the quantity falls from 3 to 1 and the codes are emptied, while bag, slot and equip
    // sets stay.
    ASSERT_TRUE(Record(7, 2, 0x40));
    ItemCliItem* item = Item(7);
    EXPECT_FALSE(item->IsDetailed());
    EXPECT_TRUE(item->IsInInventory());
    EXPECT_EQ(item->holdingBag, ItemCliFindBag(Context(), 10));
    EXPECT_EQ(item->slot, 2u);
    EXPECT_EQ(item->equipSetMask, 0x5u);
    EXPECT_EQ(item->quantity, 1u);
    EXPECT_TRUE(item->codes.empty());
    EXPECT_EQ(item->data.flags, 0x40u);
}

TEST_F(ItemCliItems, AnyIdIsKeptWithoutGrowingATableAndOthersStayInvalid) {
    ASSERT_TRUE(Record(0xFFFFFFFF));
    ASSERT_TRUE(Record(5));
    EXPECT_TRUE(ItemCliValidate(0xFFFFFFFF));
    EXPECT_TRUE(ItemCliValidate(5));
    EXPECT_FALSE(ItemCliValidate(4));
    EXPECT_FALSE(ItemCliValidate(6));
    // The highest possible id costs one entry like any other, so the table must be keyed by id and
    // not indexed by it.
    EXPECT_EQ(Context()->items.size(), 2u);
}

TEST_F(ItemCliItems, DetailsBuildTheCachedNamesAndAppendTheTerminator) {
    ASSERT_TRUE(Full(3, 2, 0, {Word(528, 0, 7)}, 4));
    ItemCliItem* item = Item(3);
    // The client adds the terminator itself. A server list that already ends with one is refused,
    // as the table of refused input below shows.
    EXPECT_EQ(item->codes, (std::vector<uint32_t>{Word(528, 0, 7), ITEM_CODE_TERMINATOR}));
    // Name flags 255 colour the name: a plain item that wrote a rarity-coloured line takes 2367.
    EXPECT_EQ(FrameTestReadableText(ItemCliGetName({3, 3, 0})), "2367{2357{4,5000{}}}");
    // The single name has the same colour but lacks the 2357 layer that carries the 4.
    EXPECT_EQ(FrameTestReadableText(item->singleName.c_str()), "2367{5000{}}");
    EXPECT_EQ(FrameTestReadableText(ItemCliGetName({3, 0, 0})), "5000{}");  // built: no colour, quantity 1
    EXPECT_EQ(ItemCliGetQuantity(3), 4u);
}

// What a ground item's label may ask without ending the program: whether the details have
// arrived, and then the short form, the description with the customised-for line.
TEST_F(ItemCliItems, DetailsAreAskedForFirstAndTheShortFormCarriesTheCustomisedName) {
    EXPECT_FALSE(ItemCliIsDetailed(3));  // no such item
    ASSERT_TRUE(Record(3));
    EXPECT_FALSE(ItemCliIsDetailed(3));
    ASSERT_TRUE(Full(3, 2, 0, {}, 1));
    EXPECT_TRUE(ItemCliIsDetailed(3));
    // With neither a description nor a customised name the answer is null, not an empty text, so a
    // caller has to test for it.
    EXPECT_EQ(ItemCliGetNameShort(3, 255, 0), nullptr);  // no description, nobody's
    ASSERT_TRUE(Recv(0x13a, {3u, std::u16string(u"Tamsin")}));
    EXPECT_EQ(FrameTestReadableText(ItemCliGetNameShort(3, 255, 0)), "2503{\"Tamsin\"}");
    EXPECT_EQ(ItemCliGetNameShort(3, 0xFB, 0), nullptr);  // without flag 0x4
}

TEST_F(ItemCliItems, QuantityMessageRebuildsTheNameButNotTheSingleName) {
    ASSERT_TRUE(Full(3, 2, 0, {}, 1));
    // A copy, so that the comparison below is with the text as it was before the message.
    std::u16string single = Item(3)->singleName;
    CallLogTake();
    ASSERT_TRUE(Recv(0x139, {3u, 5u}));
    // The new number 5 appears inside the colour text. The colour is 2365 here and not 2367
    // because this item has no modifier word and so wrote no coloured line.
    EXPECT_EQ(FrameTestReadableText(Item(3)->name.c_str()), "2365{2357{5,5000{}}}");
    EXPECT_EQ(Item(3)->singleName, single);
    EXPECT_EQ(Posts(), (Lines{"(0x10000106,[3])"}));
}

TEST_F(ItemCliItems, BooksRequestTheirPageFilesUnlessTheirBookIsNone) {
    // Book number 33 lies past the table, so the item is accepted but no file is asked for.
    ASSERT_TRUE(Full(8, 43, 0, {Word(647, 0, 33)}));
    EXPECT_EQ(CallLogTake(), (Lines{}));
    const ConstItemBook* book = nullptr;
    uint32_t index = 0;
    // Searches for a book that has a picture or pages instead of fixing a number, so the test does
    // not depend on which row of the table has them.
    for (; index < ITEM_BOOKS; ++index) {
        book = ConstItemGetBook(index);
        if (book->pictureFile || book->firstPage != book->endPage) break;
    }
    ASSERT_LT(index, ITEM_BOOKS);
    std::string files = "[";
    // The request lists the page pictures in page order and the book's own picture last, leaving
    // out the zeros. The expected text is built in the same order.
    for (const ConstItemBookPage* page = book->firstPage; page != book->endPage; ++page) {
        if (page->pictureFile) files += (files.size() > 1 ? " " : "") + std::to_string(page->pictureFile);
    }
    if (book->pictureFile) files += (files.size() > 1 ? " " : "") + std::to_string(book->pictureFile);
    ASSERT_TRUE(Full(9, 43, 0, {Word(647, 0, index)}));
    EXPECT_EQ(CallLogTake(), (Lines{"DownloadRequestFiles(" + files + "],20)"}));
}

TEST_F(ItemCliItems, AFileIsRequestedOnceAndWaitingItemsAreAnnouncedOnce) {
    ItemCliSetFileNotify();
    // The file number is the value without its top bit: 0x80000500 gives 0x500 = 1280. The
    // listener is added along with this first request.
    ASSERT_TRUE(Record(12, 2, 0, 0x80000500));
    ASSERT_TRUE(Record(13, 2, 0, 0x80000500));  // the same file: nothing more
    EXPECT_EQ(CallLogTake(), (Lines{"DownloadRequestFiles([1280],20)", "DownloadAddListener(1)"}));
    FakeDownloadComplete();
    // Only item 12, whose record caused the request, is announced, although item 13 names the same
    // file. The second completion finds nothing waiting.
    EXPECT_EQ(Posts(), (Lines{"(0x10000107,[12])"}));
    FakeDownloadComplete();
    EXPECT_EQ(Posts(), (Lines{}));
    ASSERT_TRUE(Record(14, 2, ITEM_FLAG_COMPOSITE, 0x80000600));  // composites ask for theirs when placed
    EXPECT_EQ(CallLogTake(), (Lines{}));
}

TEST_F(ItemCliItems, MarketListsCommitThePendingEntriesAndLoseReplacedItems) {
    // Entries gather before any list is named and may repeat an item. None of these ids has a
    // record yet. Message 0x158 then moves all four into list 2.
    for (uint32_t id : {1u, 2u, 1u, 3u}) ASSERT_TRUE(Recv(0x157, {id, 10u, 20u, 0u}));
    ASSERT_TRUE(Recv(0x158, {2u, 9u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000f5,[2])"}));
    ASSERT_TRUE(Record(1));
    // Unlike a general record, 0x15f puts a new object in place of item 1. One matching entry is
    // dropped by moving the last one over it, so 1, 2, 1, 3 becomes 3, 2, 1 and the second entry
    // for item 1 remains.
    ASSERT_TRUE(Recv(0x15f, {1u, 0x100u, 2u, 0u, 0u, 0u, 0u, 0u, 100u}));  // replaced
    EXPECT_EQ(Posts(), (Lines{"(0x100000f5,[2])"}));
    const std::vector<ItemCliMarketEntry>& entries = Context()->market[2].entries;
    ASSERT_EQ(entries.size(), 3u);  // the first 1 gone, the last entry in its place
    EXPECT_EQ(entries[0].item, 3u);
    EXPECT_EQ(entries[1].item, 2u);
    EXPECT_EQ(entries[2].item, 1u);
    ASSERT_TRUE(Recv(0x158, {2u, 0u}));  // nothing pending: the list empties, still posted
    EXPECT_TRUE(Context()->market[2].entries.empty());
    EXPECT_EQ(Posts(), (Lines{"(0x100000f5,[2])"}));
}

TEST_F(ItemCliItems, AssignmentExpiresOnTheAgentClockAndASecondOneRestartsIt) {
    // The details are needed, because an assignment of an item without them is refused.
    ASSERT_TRUE(Full(4, 2, 0, {}));
    FakeAgentAdd(30, TV_AGENTDEF_ITEM, 4, {0, 0, 0, 0});
    EXPECT_EQ(ItemCliGetAgentItemId(30), 4u);
    CallLogTake();
    ASSERT_TRUE(Recv(0x135, {4u, 55u, 2.0f}));
    FakeAgentAdvance(1500);
    ASSERT_TRUE(Recv(0x135, {4u, 56u, 1.0f}));  // restarts: 1000 ms from now
    EXPECT_EQ(CallLogTake(), (Lines{"AvItemAssign(30,0)"}));
    // The first assignment would have ended at 2000 ms, which is 500 ms after the restart. Still
    // being assigned after 999 ms therefore shows that its timer no longer counts, and one more
    // millisecond reaches the limit exactly.
    FakeAgentAdvance(999);
    EXPECT_TRUE(Item(4)->IsAssigned());
    FakeAgentAdvance(1);
    EXPECT_FALSE(Item(4)->IsAssigned());
    EXPECT_EQ(CallLogTake(), (Lines{"AvItemAssign(30,0)"}));
    EXPECT_EQ(FakeAgentTimersQueued(), 0u);
}

TEST_F(ItemCliItems, AnItemDroppedWhileAssignedShowsTheAssignmentAtOnce) {
    ASSERT_TRUE(Full(4, 2, 0, {}));
    // Here the assignment arrives before the item has an agent. It is kept with the item and
    // passed on as soon as agent 31 is created, after the create call.
    ASSERT_TRUE(Recv(0x135, {4u, 55u, 2.0f}));
    CallLogTake();
    FakeAgentAdd(31, TV_AGENTDEF_ITEM, 4, {0, 0, 0, 0});
    EXPECT_EQ(CallLogTake(), (Lines{"AvItemCreate(31,4)", "AvItemAssign(31,55)"}));
    FakeAgentRemove(31);
    EXPECT_EQ(CallLogTake(), (Lines{"AvItemRemove(31)"}));
    EXPECT_EQ(Item(4)->agent, 0u);
}

TEST_F(ItemCliItems, RemovalMessage) {
    ASSERT_TRUE(Record(5));
    // The second field names the item to remove. Two zeros are accepted and do nothing, and equal
    // ids post 0xfb but keep the item.
    ASSERT_TRUE(Recv(0x15d, {0u, 0u}));
    ASSERT_TRUE(Recv(0x15d, {5u, 5u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000fb,[5])"}));
    EXPECT_TRUE(ItemCliValidate(5));
    // With differing ids item 5 is removed, and 0xf8 then names item 6, which needs no record of
    // its own.
    ASSERT_TRUE(Recv(0x15d, {6u, 5u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000f9,[5])", "(0x100000f8,[6])"}));
    EXPECT_FALSE(ItemCliValidate(5));
}

TEST_F(ItemCliItems, ReplacingAnItemInABagLeavesNoLinkToTheFreedObject) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Record(7));
    ASSERT_TRUE(Place(1, 7, 10, 1));
    // The new object for id 7 starts outside all bags. The bag must drop its pointer and lower its
    // count, or it would still refer to the old object.
    ASSERT_TRUE(Recv(0x15f, {7u, 0x100u, 2u, 0u, 0u, 0u, 0u, 0u, 100u}));
    ItemCliBag* bag = ItemCliFindBag(Context(), 10);
    EXPECT_EQ(bag->slots[1], nullptr);
    EXPECT_EQ(bag->itemCount, 0u);
    EXPECT_FALSE(Item(7)->IsInInventory());
    ASSERT_TRUE(Place(1, 7, 10, 1));  // the new object takes the slot
}

TEST_F(ItemCliItems, ResetForgetsItemsFilesAndListsButKeepsTheContext) {
    ItemCliSetFileNotify();
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Record(7, 2, 0, 0x80000700));
    ASSERT_TRUE(Place(1, 7, 10, 0));
    // Gives the market a list 0, so that the reset has one to announce as emptied.
    ASSERT_TRUE(Recv(0x158, {0u, 0u}));
    CallLogTake();
    ItemCliReset();
    EXPECT_EQ(CallLogTake(), (Lines{"DownloadRemoveListener()", "FrameBroadcastMsg(0x100000f5,[0])"}));
    EXPECT_FALSE(ItemCliValidate(7));
    EXPECT_FALSE(ItemCliHasOwnInventory());
    // A window the server opened before the next inventory (a trade's gold offer) reads
    // empty purses.
    EXPECT_EQ(ItemCliGetGold(), 0u);
    EXPECT_EQ(ItemCliGetStorageGold(), 0u);
    // The file was already requested before the reset, so a second request shows that the record
    // of requested files is gone too. No listener is added this time, because the wish for notice
    // was forgotten as well.
    ASSERT_TRUE(Record(7, 2, 0, 0x80000700));  // files are asked for again, without notice
    EXPECT_EQ(CallLogTake(), (Lines{"DownloadRequestFiles([1792],20)"}));
}

// Server input the mirrored state cannot take: refused (the connection closes), logged, and
// nothing changes.
TEST_F(ItemCliItems, InputTheStateCannotTakeIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        uint32_t id;
        FakeGameFields fields;
    };
    // Each row is one message that breaks one rule against the state set up below: items 7 and 8,
    // inventory 1, basic bag 10 with item 7 in slot 0, and equipment bag 11. Bag 10 has slots 0 to
    // 3, so slot 4 is the first past its end.
    const Case CASES[] = {
        {"a record without a file", 0x15e, {20u, 0u, 2u, 0u, 0u, 0u, 0u, 0u, 1u}},
        {"a record of type 46", 0x15e, {20u, 0x100u, 46u, 0u, 0u, 0u, 0u, 0u, 1u}},
        {"details ending with the terminator", 0x160, {7u, 0u, 1u, Name(), Codes({ITEM_CODE_TERMINATOR})}},
        {"details of an unknown item", 0x160, {20u, 0u, 1u, Name(), Codes({})}},
        {"a quantity of an unknown item", 0x139, {20u, 2u}},
        {"a removal of an unknown item", 0x15d, {0u, 20u}},
        {"a bag of an unknown inventory", 0x13f, {9u, 1u, 1u, 11u, 4u, 0u}},
        {"a second equipment bag", 0x13f, {1u, 2u, 0u, 12u, 9u, 0u}},
        {"a bag in an occupied bag slot", 0x13f, {1u, 1u, 0u, 13u, 4u, 0u}},
        {"a place into an occupied slot", 0x13e, {1u, 8u, 10u, 0u}},
        {"a place past the bag's slots", 0x13e, {1u, 8u, 10u, 4u}},
        {"a place into an unknown bag", 0x13e, {1u, 8u, 99u, 0u}},
        {"a second inventory of one id", 0x144, {1u, 0u}},
        {"gold of an unknown inventory", 0x140, {9u, 5u}},
        {"a market list above 5", 0x158, {6u, 0u}},
        {"an equip set above 3", 0x147, {1u, 4u, 0u, 0u}},
        {"a page of a book past the table", 0x138, {33u, 0u, u"", u"", u"", u""}},
        {"an assignment of an item without details", 0x135, {8u, 1u, 1.0f}},
    };
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Bag(1, 2, 0, 11, 9));
    ASSERT_TRUE(Full(7, 2, 0, {}));
    ASSERT_TRUE(Record(8));
    ASSERT_TRUE(Place(1, 7, 10, 0));
    CallLogTake();
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        // A refusal closes the connection, so each case needs a new one. The mirrored state
        // outlives it, which lets all cases check the same items and bags.
        Reconnect();
        EXPECT_FALSE(Recv(c.id, c.fields));
        EXPECT_EQ(CallLogTake(), (Lines{}));
        EXPECT_EQ(Context()->items.size(), 2u);
        // Item 7 was sent without modifier words, so its only code is the terminator.
        EXPECT_EQ(Item(7)->codes.size(), 1u);
        EXPECT_EQ(Item(7)->slot, 0u);
        EXPECT_FALSE(Item(8)->holdingBag);
        EXPECT_EQ(Context()->inventories.size(), 1u);
        EXPECT_EQ(Context()->own->bagEquip, ItemCliFindBag(Context(), 11));
        EXPECT_EQ(Context()->own->gold, 0u);
        EXPECT_TRUE(Context()->books.empty());
    }
}
