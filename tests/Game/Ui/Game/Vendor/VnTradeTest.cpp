/*
 * Drives the trader's buy and sell pages through whole trades and checks the requests they send
 * and the state of their child frames. A test writes game state into g_fakeVn, opens a page on an
 * offer, then alternates button notifications with broadcasts that play the server's part. State a
 * page reads has to be in the fake before the broadcast that makes the page look at it. What the
 * pages send lands in one shared call log, which is emptied by each read, so an expectation covers
 * only the calls since the previous read. The last test calls the sell page's filter directly,
 * without a page.
 */
#include "Game/Ui/Game/Vendor/VnTradeBuy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTip.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnQuote.h"
#include "Game/Ui/Game/Vendor/VnTradeItem.h"
#include "Game/Ui/Game/Vendor/VnTradeSell.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The trader's quote pages as event sequences over the logged requests: prices listed, a quote
// asked, taken, used and cancelled, and the server's answers.

namespace {

// First word of the gold and bag broadcasts; the sell fixture also makes it the fake's owner.
constexpr uint32_t OWNER = 1;

class VnTradeTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so the page goes while the harness in m_k is still
    // alive.
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
    }
    // Trader kind and batch size travel as the offer's nested pair. The offer is a member, not a
    // local, so the address given to FrameCreate stays valid as long as the fixture.
    void Open(FrameProc proc, uint32_t kind, uint32_t traderKind, uint32_t batch) {
        m_offer = {kind, 9, 0, 1, {traderKind, batch}, nullptr, nullptr, 0};
        m_page = FrameCreate(0, 0, 4, proc, &m_offer, nullptr);
    }
    // Empties the log as it reads: a second call with nothing sent in between returns an empty
    // string, which is how the tests show that a step sent nothing.
    static std::string Sent() { return CallLogText(CallLogTake()); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    bool Enabled(uint32_t code) const { return FrameIsEnabled(Child(code)); }
    bool Shown(uint32_t code) const { return FrameIsShown(Child(code)); }
    // Raises the notification directly and does not look at the button's enabled state, so tests
    // can also click a disabled button and expect no request.
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    // The two lists are parallel: ids[i] costs prices[i]. The count comes from ids alone, so
    // prices must be at least as long. The note points into the parameters and is valid only
    // during the broadcast.
    static void Prices(uint32_t service, std::vector<uint32_t> ids, std::vector<uint32_t> prices) {
        const CharCliNoteTwoLists note = {service, (uint32_t)ids.size(), ids.data(), prices.data()};
        FrameBroadcastMsg(UI_MSG_VENDOR_PRICE_LIST, (void*)&note, nullptr);
    }
    // The words are the raw message payload, so their order must match the message: a quote is
    // {item, price}, a failure {service, error}.
    static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMsg(msg, words.data(), nullptr); }
    // Only the start of the logged call, up to the comma after the child code, so tests need not
    // spell out the remaining arguments. For page 7 and child 3 it is "ErrorBox(7,3,".
    std::string ErrorBox(uint32_t child) const {
        return "ErrorBox(" + std::to_string(m_page) + "," + std::to_string(child) + ",";
    }

    // Declared first so that it is built before the other members and destroyed after them. Its
    // constructor clears the fake before SetUp runs, so the values SetUp writes survive.
    VnTestKit m_k;
    CharCliNoteCombat m_offer{};
    // 0 means no page is open. A test that destroys the page itself must set this back to 0, or
    // TearDown would destroy it again.
    uint32_t m_page = 0;
};

// --- Buy page ------------------------------------------------------------------------------------

constexpr uint32_t AXE = 40, BOW = 41, STAFF = 42, RUNE = 43;

class VnTradeBuyTest : public VnTradeTest {
protected:
    // Leaves 500 gold, which decides whether a quote is affordable, and gives each good a default
    // entry that tests may then adjust.
    void SetUp() override {
        g_fakeVn.gold = 500;
        for (uint32_t id : {AXE, BOW, STAFF, RUNE}) g_fakeVn.items[id] = {};
    }
    uint32_t List() const { return CtlViewGetPage(Child(VN_TRADE_BUY_CHILD_LIST)); }
    // Returns 0 while the detail frame is hidden, so 0 stands for no quote on display.
    uint32_t DetailItem() const {
        return Shown(VN_TRADE_BUY_CHILD_DETAIL) ? VnItemGetItemId(Child(VN_TRADE_BUY_CHILD_DETAIL)) : 0;
    }
    // Asks whether the row is visible. A good the filter hides fails this; tests that need the row
    // to be gone altogether check for a frame id of 0 instead.
    bool Listed(uint32_t id) const { return CtlFrameListIsItemShown(List(), id) != 0; }
};

TEST_F(VnTradeBuyTest, AQuoteIsAskedTakenAndUsedOneAtATime) {
    Open(VnTradeBuyProc, CHAR_TRANSACTION_TRADE_BUY, 0, 5);
    EXPECT_FALSE(Enabled(VN_TRADE_BUY_CHILD_REQUEST));  // nothing listed, nothing selected
    Prices(CHAR_TRANSACTION_TRADE_SELL, {AXE}, {1});    // the other page's
    EXPECT_EQ(CtlFrameListGetItemFrameId(List(), AXE), 0u);
    // A price of 0 counts as no price, so AXE's row shows the unknown mark while BOW's shows gold.
    Prices(CHAR_TRANSACTION_TRADE_BUY, {AXE, BOW}, {0, 300});
    ASSERT_TRUE(Enabled(VN_TRADE_BUY_CHILD_REQUEST));  // the first good is selected
    // A row shows its batch's price, or "unknown" without one.
    const uint32_t unpriced = CtlFrameListGetItemFrameId(List(), AXE), priced = CtlFrameListGetItemFrameId(List(), BOW);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(unpriced, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(unpriced, VN_TRADE_ITEM_CHILD_GOLD)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(priced, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(priced, VN_TRADE_ITEM_CHILD_GOLD)));
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    // 12 is the buy service. The 0 marks a quote asked with the button; the sell page's price
    // listing sends 1 there.
    EXPECT_EQ(Sent(), "QuoteRequest(12,0,give:[],want:[40])\n");
    EXPECT_FALSE(Enabled(VN_TRADE_BUY_CHILD_REQUEST));
    // The first quote is still awaited, so a second click must not send another request.
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    EXPECT_EQ(Sent(), "");

    Broadcast(UI_MSG_VENDOR_QUOTE, {BOW, 10});  // not the good asked about
    EXPECT_EQ(DetailItem(), 0u);
    Broadcast(UI_MSG_VENDOR_QUOTE, {AXE, 700});
    EXPECT_EQ(DetailItem(), AXE);
    EXPECT_FALSE(Shown(VN_TRADE_BUY_CHILD_REQUEST));
    EXPECT_FALSE(Shown(VN_TRADE_BUY_CHILD_HELP_QUOTE));
    EXPECT_FALSE(Enabled(VN_TRADE_BUY_CHILD_BUY));  // 500 gold for 700
    // The fake changes before the broadcast, so the page finds 700 whether it reads the message or
    // the fake. 700 gold for a price of 700 is just enough.
    g_fakeVn.gold = 700;
    Broadcast(UI_MSG_VENDOR_GOLD_CHANGED, {OWNER, 700});
    ASSERT_TRUE(Enabled(VN_TRADE_BUY_CHILD_BUY));

    Click(VN_TRADE_BUY_CHILD_BUY);
    // The first gold is what the player pays, the second what the player gets, so a purchase fills
    // the first and the recv list.
    EXPECT_EQ(Sent(), "Transaction(12,gold:700,give:[],gold:0,recv:[40])\n");
    EXPECT_FALSE(Enabled(VN_TRADE_BUY_CHILD_BUY));
    FrameSendMsg(m_page, VN_PAGE_MSG_TAB_CHANGED, nullptr, nullptr);  // nothing to cancel while trading
    EXPECT_EQ(Sent(), "");
}

TEST_F(VnTradeBuyTest, TheServersAnswersSettleTheTrade) {
    Open(VnTradeBuyProc, CHAR_TRANSACTION_TRADE_BUY, 0, 1);
    // Covers the 700 quotes below; at SetUp's 500 the buy button would stay disabled.
    g_fakeVn.gold = 1000;
    Prices(CHAR_TRANSACTION_TRADE_BUY, {AXE, BOW}, {0, 300});
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    Broadcast(UI_MSG_VENDOR_QUOTE, {AXE, 700});
    Click(VN_TRADE_BUY_CHILD_BUY);
    CallLogTake();
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, {CHAR_TRANSACTION_BUY});  // another page's
    EXPECT_EQ(Sent(), "");
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, {CHAR_TRANSACTION_TRADE_BUY});
    // Completion plays one sound, hides the detail and brings the request button back, ready for
    // the next quote.
    EXPECT_EQ(Sent(), "Sound(144759)\n");
    EXPECT_EQ(DetailItem(), 0u);
    EXPECT_TRUE(Shown(VN_TRADE_BUY_CHILD_REQUEST));
    EXPECT_TRUE(Enabled(VN_TRADE_BUY_CHILD_REQUEST));

    // A refused purchase shows the error and starts over; the list stays as it was.
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    Broadcast(UI_MSG_VENDOR_QUOTE, {AXE, 700});
    Click(VN_TRADE_BUY_CHILD_BUY);
    CallLogTake();
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, {CHAR_TRANSACTION_TRADE_BUY, 10});
    const std::string sent = Sent();
    // rfind from position 0 matches only at the very start, so the error box has to be the first
    // call logged.
    EXPECT_EQ(sent.rfind(ErrorBox(VN_TRADE_BUY_CHILD_ERROR), 0), 0u) << sent;
    EXPECT_EQ(sent.find("QuoteCancel"), std::string::npos);
    EXPECT_TRUE(Listed(AXE));  // error 10 removes a good only while its quote is asked
    EXPECT_TRUE(Enabled(VN_TRADE_BUY_CHILD_REQUEST));
}

TEST_F(VnTradeBuyTest, ErrorTenOnARequestRemovesTheGood) {
    Open(VnTradeBuyProc, CHAR_TRANSACTION_TRADE_BUY, 0, 1);
    Prices(CHAR_TRANSACTION_TRADE_BUY, {AXE, BOW}, {0, 300});
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    CallLogTake();
    // The same message as in the refused purchase, but here no quote has arrived yet, so the page
    // is still asking and drops AXE.
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, {CHAR_TRANSACTION_TRADE_BUY, 10});
    EXPECT_EQ(CtlFrameListGetItemFrameId(List(), AXE), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(List(), BOW), 0u);
    EXPECT_NE(Sent().find(ErrorBox(VN_TRADE_BUY_CHILD_ERROR)), std::string::npos);
}

// A held or awaited quote is cancelled by a tab change and by closing; the button comes back.
TEST_F(VnTradeBuyTest, ATabChangeOrACloseCancelsTheQuote) {
    Open(VnTradeBuyProc, CHAR_TRANSACTION_TRADE_BUY, 0, 1);
    Prices(CHAR_TRANSACTION_TRADE_BUY, {AXE}, {0});
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    Broadcast(UI_MSG_VENDOR_QUOTE, {AXE, 70});
    CallLogTake();
    FrameSendMsg(m_page, VN_PAGE_MSG_TAB_CHANGED, nullptr, nullptr);
    EXPECT_EQ(Sent(), "QuoteCancel(12)\n");
    EXPECT_TRUE(Shown(VN_TRADE_BUY_CHILD_REQUEST));
    EXPECT_EQ(DetailItem(), 0u);
    // The first tab change already gave up the quote, so a second has nothing to cancel.
    FrameSendMsg(m_page, VN_PAGE_MSG_TAB_CHANGED, nullptr, nullptr);
    EXPECT_EQ(Sent(), "");
    // This time no quote arrives before the page closes, so the cancel covers a request still
    // awaited.
    Click(VN_TRADE_BUY_CHILD_REQUEST);
    CallLogTake();
    FrameDestroy(m_page);
    m_page = 0;
    EXPECT_EQ(Sent(), "QuoteCancel(12)\n");
}

// Kind 257 opens on the character's profession, its button checked; profession 0 lists the
// goods of none.
TEST_F(VnTradeBuyTest, AProfessionTraderFiltersByProfession) {
    g_fakeVn.items[AXE].profession = 3;
    g_fakeVn.items[BOW].profession = 4;
    g_fakeVn.items[STAFF].profession = 0;
    g_fakeVn.profession = 3;
    Open(VnTradeBuyProc, CHAR_TRANSACTION_TRADE_BUY, VN_TRADER_KIND_PROFESSIONS, 1);
    Prices(CHAR_TRANSACTION_TRADE_BUY, {AXE, BOW, STAFF, RUNE}, {0, 0, 0, 0});
    EXPECT_TRUE(Listed(AXE));
    EXPECT_FALSE(Listed(BOW) || Listed(STAFF) || Listed(RUNE));
    uint32_t checked = 0;
    // Profession buttons count from 1: profession 3 is the first code plus 2.
    FrameSendMsg(Child(VN_TRADE_BUY_CHILD_PROFESSION_FIRST + 2), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    const uint32_t none = Child(VN_TRADE_BUY_CHILD_PROFESSION_LAST);
    // The last button stands for profession 0. It hides AXE (3) and BOW (4) and shows STAFF, set
    // to 0, and RUNE, left at its default.
    FrameNotifyParent(none, CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
    EXPECT_FALSE(Listed(AXE) || Listed(BOW));
    EXPECT_TRUE(Listed(STAFF) && Listed(RUNE));
}

// --- Sell page -----------------------------------------------------------------------------------

constexpr uint32_t MATERIAL = 11, TRADEABLE = 0x20;

class VnTradeSellTest : public VnTradeTest {
protected:
    // Bag 0 has to be present and shown before a page opens. Its own id, 90, stays clear of those
    // Stock hands out from 100.
    void SetUp() override {
        g_fakeVn.owner = OWNER;
        g_fakeVn.bagItems[0] = 90;
        g_fakeVn.bagShown[0] = true;
    }
    // n materials of the trader's kind 11 in bag 0, ids from 100, each a stack of `quantity`.
    void Stock(uint32_t n, uint32_t quantity) {
        // Appends without clearing, so a second call needs the bag emptied first or it would hold
        // the same ids twice.
        for (uint32_t i = 0; i < n; ++i) {
            g_fakeVn.items[100 + i] = {.quantity = quantity, .dataFlags = TRADEABLE, .type = MATERIAL};
            g_fakeVn.bags[0].push_back(100 + i);
        }
    }
    uint32_t Inventory() const { return Child(VN_TRADE_SELL_CHILD_INVENTORY); }
    // The item must already have a row in the inventory, because the click is raised from that
    // row's frame.
    void Pick(uint32_t item) {
        FrameNotifyParent(VnPlayerInventoryGetFrame(Inventory(), item), VN_ITEM_NOTIFY_CLICK, nullptr, nullptr);
    }
};

// Every listed item's price is asked for at creation, 16 ids a request, the newest first.
TEST_F(VnTradeSellTest, TwentyPricesGoOutAsSixteenAndFourNewestFirst) {
    Stock(20, 1);
    Open(VnTradeSellProc, CHAR_TRANSACTION_TRADE_SELL, 11, 1);
    // Ids 100 to 119 are walked from the end: 119 down to 104 fill the first request of 16, and
    // 103 to 100 make the second.
    EXPECT_EQ(Sent(),
              "QuoteRequest(13,1,give:[119,118,117,116,115,114,113,112,111,110,109,108,107,106,105,104],want:[])\n"
              "QuoteRequest(13,1,give:[103,102,101,100],want:[])\n");
    // A later arrival is asked for at once.
    g_fakeVn.items[200] = {.dataFlags = TRADEABLE, .type = MATERIAL};
    // Item and bag entry come before the broadcast, which carries only ids.
    g_fakeVn.bags[0].push_back(200);
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 200, 0});
    EXPECT_EQ(Sent(), "QuoteRequest(13,1,give:[200],want:[])\n");
}

TEST_F(VnTradeSellTest, AStackSmallerThanABatchCannotBeQuoted) {
    Stock(1, 3);
    // A stack of 3 against a batch of 5 holds no whole batch. No Pick is needed: the item is
    // already selected, as the button comes alive once the stack grows.
    Open(VnTradeSellProc, CHAR_TRANSACTION_TRADE_SELL, 11, 5);
    CallLogTake();
    EXPECT_FALSE(Enabled(VN_TRADE_SELL_CHILD_REQUEST));
    const uint32_t quantity = FrameGetChild(VnPlayerInventoryGetFrame(Inventory(), 100), VN_TRADE_ITEM_CHILD_QUANTITY);
    EXPECT_TRUE(FrameIsShown(quantity));
    EXPECT_EQ(VnTextColor(quantity), VN_TRADE_COLOR_SHORT);
    Click(VN_TRADE_SELL_CHILD_REQUEST);
    EXPECT_EQ(Sent(), "");
    g_fakeVn.items[100].quantity = 5;  // the stack grew to a batch
    Broadcast(UI_MSG_VENDOR_ITEM_CHANGED, {100});
    EXPECT_TRUE(Enabled(VN_TRADE_SELL_CHILD_REQUEST));
    EXPECT_EQ(VnTextColor(quantity), VN_TRADE_COLOR_BATCHES);
}

TEST_F(VnTradeSellTest, ASaleIsQuotedSentAndSettled) {
    Stock(2, 1);
    Open(VnTradeSellProc, CHAR_TRANSACTION_TRADE_SELL, 11, 1);
    Pick(101);
    CallLogTake();
    Click(VN_TRADE_SELL_CHILD_REQUEST);
    EXPECT_EQ(Sent(), "QuoteRequest(13,0,give:[101],want:[])\n");
    Broadcast(UI_MSG_VENDOR_QUOTE, {100, 5});  // not the item asked about
    EXPECT_FALSE(Shown(VN_TRADE_SELL_CHILD_DETAIL));
    Broadcast(UI_MSG_VENDOR_QUOTE, {101, 40});
    EXPECT_TRUE(Shown(VN_TRADE_SELL_CHILD_DETAIL));
    ASSERT_TRUE(Enabled(VN_TRADE_SELL_CHILD_SELL));
    // Selecting another item while a quote is held cancels it on the server and disables the sell
    // button until a new quote arrives.
    Pick(100);  // another selection drops the quote
    EXPECT_EQ(Sent(), "QuoteCancel(13)\n");
    EXPECT_FALSE(Enabled(VN_TRADE_SELL_CHILD_SELL));

    Click(VN_TRADE_SELL_CHILD_REQUEST);
    Broadcast(UI_MSG_VENDOR_QUOTE, {100, 30});
    CallLogTake();
    Click(VN_TRADE_SELL_CHILD_SELL);
    // A sale mirrors a purchase: the player gives item 100 and no gold, and receives 30.
    EXPECT_EQ(Sent(), "Transaction(13,gold:0,give:[100],gold:30,recv:[])\n");
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, {CHAR_TRANSACTION_TRADE_SELL, 5});
    EXPECT_EQ(Sent().rfind(ErrorBox(VN_TRADE_SELL_CHILD_ERROR), 0), 0u);
    EXPECT_TRUE(Enabled(VN_TRADE_SELL_CHILD_REQUEST));

    Click(VN_TRADE_SELL_CHILD_REQUEST);
    Broadcast(UI_MSG_VENDOR_QUOTE, {100, 30});
    Click(VN_TRADE_SELL_CHILD_SELL);
    CallLogTake();
    // The trader takes the item before the answer: the sale is done.
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_REMOVED, {OWNER, 100, 0});
    EXPECT_EQ(Sent(), "Sound(144759)\n");
    // The removal already settled the sale, so the late answer must not play the sound a second
    // time.
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, {CHAR_TRANSACTION_TRADE_SELL});
    EXPECT_EQ(Sent(), "");
}

// Which tooltip a row makes: the plain item tooltip, or (a batch of two or more) the one that
// counts the stack's batches, each with its words as the row hands them.
std::string s_tipMade;
// The name is a template argument, so each instantiation is a separate plain function that can
// serve as a frame proc and still label its own output.
template <const char* NAME>
void StandInTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE && p1) {
        // At creation p1 points to the create parameter, which is itself a pointer to the
        // tooltip's words, hence the double indirection. Three words are read, so the row must
        // pass at least that many.
        const uint32_t* w = *(const uint32_t* const*)p1;
        s_tipMade = std::string(NAME) + "(" + std::to_string(w[0]) + "," + std::to_string(w[1]) + "," +
                    std::to_string(w[2]) + ")";
    }
    FrameDefProc(hdr, p1, p2);
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char ITEM_TIP[] = "ItemTip", STACK_TIP[] = "StackTip";

TEST_F(VnTradeSellTest, ARowsTooltipCountsBatchesOfTwoOrMore) {
    const VnItemControls controls = {nullptr, StandInTipProc<ITEM_TIP>, nullptr, StandInTipProc<STACK_TIP>};
    VnSetItemControls(&controls);
    // The second word of the stack tooltip is the batch size, not the number of batches: a stack
    // of 50 with a batch of 2 gives 2, not 25. Batches 0 and 1 both fall back to the plain
    // tooltip.
    const struct {
        uint32_t batch;
        const char* tip;
    } cases[] = {{0, "ItemTip(100,255,0)"}, {1, "ItemTip(100,255,0)"}, {2, "StackTip(100,2,255)"},
                 {25, "StackTip(100,25,255)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        Stock(1, 50);
        Open(VnTradeSellProc, CHAR_TRANSACTION_TRADE_SELL, 11, c.batch);
        // Cleared so that a pass that makes no tooltip cannot match the text left by the one
        // before.
        s_tipMade.clear();
        FrTipHover(IFrame::FrameFromId(VnPlayerInventoryGetFrame(Inventory(), 100)));
        EXPECT_EQ(s_tipMade, c.tip);
        // Ends the hover before the page that owns the row is destroyed.
        FrTipHover(nullptr);
        FrameDestroy(m_page);
        m_page = 0;
        // The next pass stocks id 100 again, so the bag must be empty by then.
        g_fakeVn.bags[0].clear();
    }
    VnSetItemControls(nullptr);
}

// One item's properties and the trader kind it is offered to; shown is whether that trader should
// list it.
struct FilterCase {
    uint32_t traderKind, type, flags, components, upgradeType;
    bool shown;
};

TEST(VnTradeSellFilterTest, TraderKindsChooseTheirGoods) {
    // Most rows pair with a neighbour that changes one property. Kind 11 takes type 11 with flag
    // 0x20 and refuses it without, while kind 258 takes the same type without that flag but
    // refuses it with 0x20000.
    const FilterCase cases[] = {
        {10, 10, 0, 14, 46, true},     {10, 10, 0, 1, 46, true},          {10, 10, 0, 2, 46, false},
        {10, 10, 0x100, 0, 46, false}, {11, 11, 0x20, 14, 46, true},      {11, 11, 0, 14, 46, false},
        {14, 14, 0x100, 14, 46, true}, {31, 31, 0, 14, 46, true},         {31, 14, 0, 14, 46, false},
        {257, 8, 0, 14, 0, true},      {257, 8, 0x800000, 14, 0, false},  {257, 8, 0, 14, 46, false},
        {258, 11, 0, 14, 46, true},    {258, 11, 0x20000, 14, 46, false}, {99, 11, 0, 14, 46, false},
    };
    // A plain TEST has no fixture, so the kit is made here to reset the fake before and after.
    VnTestKit k;
    for (const FilterCase& c : cases) {
        g_fakeVn.items[7] = {
            .dataFlags = c.flags, .type = c.type, .components = c.components, .upgradeType = c.upgradeType};
        // The filter returns 0 for an item to be listed, so the result is compared with 0 before
        // it is matched against shown.
        EXPECT_EQ(VnTradeSellFilter(7, c.traderKind) == 0, c.shown) << c.traderKind << " type " << c.type;
    }
}

}  // namespace
