// The vendor pages on the real character, item and network clients against the scripted game
// server: the server's offer opens the page, a click sends the transaction, the server decodes
// it, and only the server's answer (done or failed) settles the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstItem.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnCollect.h"
#include "Game/Ui/Game/Vendor/VnCraft.h"
#include "Game/Ui/Game/Vendor/VnCustomize.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnSell.h"
#include "Game/Ui/Game/Vendor/VnTradeBuy.h"
#include "Game/Ui/Game/Vendor/VnTradeSell.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiLanguage.h"
#include "support/FakeGameServerVendor.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t PLAYER = 1, OWN_AGENT = 1;
// The vendor requests: a transaction without quantities (0x4a) or with them (0x4d), a quote
// request and its cancel.
constexpr uint32_t MSG_OFFER = 0x4a, MSG_TRANSACTION = 0x4d, MSG_QUOTE = 0x4c, MSG_QUOTE_CANCEL = 0x4b;
constexpr uint32_t SWORD = 50, SHIELD = 51;
constexpr uint32_t TYPE_WEAPON = 1;

// The page the server's offer opens, as the view opens the vendor frame's page of its kind.
uint32_t s_host = 0;
uint32_t s_page = 0;

void HostProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_VENDOR_SERVICE && p1) {
        const CharCliNoteCombat* offer = (const CharCliNoteCombat*)p1;
        FrameProc proc = nullptr;
        switch (offer->kind) {
            case CHAR_TRANSACTION_BUY: proc = VnBuyProc; break;
            case CHAR_TRANSACTION_SELL: proc = VnSellProc; break;
            case CHAR_TRANSACTION_TRADE_SELL: proc = VnTradeSellProc; break;
            case CHAR_TRANSACTION_CRAFT: proc = VnCraftProc; break;
            case CHAR_TRANSACTION_COLLECT: proc = VnCollectProc; break;
            case CHAR_TRANSACTION_TRADE_BUY: proc = VnTradeBuyProc; break;
            case CHAR_TRANSACTION_CUSTOMIZE: proc = VnCustomizeProc; break;
            default: break;
        }
        if (proc && !s_page) s_page = FrameCreate(s_host, 0, 4, proc, p1, nullptr);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

struct Session {
    FakeGameServer server;
    size_t seen = 0;

    Session() {
        FrameTestCoreStart();
        UiLanguageRegisterTextFiles();  // the files are missing: empty texts
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        EXPECT_TRUE(server.Connect());
        EXPECT_TRUE(FakeGameVendorPlayer(server, PLAYER, OWN_AGENT));
        s_host = FrameCreate(0, 0, 0, HostProc, nullptr, nullptr);
        FrameSubscribeMsg(s_host, UI_MSG_VENDOR_SERVICE);
        s_page = 0;
        EXPECT_TRUE(server.Sync());
        seen = server.Log().size();
    }
    ~Session() {
        // The world ends as a map does: every agent leaves, and the character with it.
        AgentClearAll(1);
        FrameDestroy(s_host);
        s_host = s_page = 0;
        FrameTestCoreStop();
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(s_page, code); }
    void Pick(uint32_t inventoryChild, uint32_t item) {
        const uint32_t entry = VnPlayerInventoryGetFrame(Child(inventoryChild), item);
        FrameNotifyParent(entry, VN_ITEM_NOTIFY_CLICK, nullptr, nullptr);
    }
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    // The vendor transactions the client sent since the last call.
    std::vector<FakeGameMessage> Sent() {
        EXPECT_TRUE(server.Sync());
        std::vector<FakeGameMessage> sent;
        for (; seen < server.Log().size(); ++seen)
            for (uint32_t id : {MSG_OFFER, MSG_TRANSACTION, MSG_QUOTE, MSG_QUOTE_CANCEL})
                if (server.Log()[seen].id == id) sent.push_back(server.Log()[seen]);
        return sent;
    }
};

}  // namespace

// A buy at the merchant's factor: the server decodes the price and the good; Buy stays off
// until the server answers. A refusal shows its error box and lets the player try again; the
// second buy is done only when the server says so.
TEST(VnSession, ABuyIsSettledByTheServersAnswer) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 1000));
        ASSERT_TRUE(FakeGameVendorItem(s.server, SWORD, TYPE_WEAPON, 40));
        ASSERT_TRUE(FakeGameVendorItem(s.server, SHIELD, TYPE_WEAPON, 60));
        ASSERT_TRUE(FakeGameVendorGoods(s.server, {SWORD, SHIELD}, 1.5f));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        const uint32_t list = CtlViewGetPage(s.Child(VN_BUY_CHILD_LIST));
        CtlFrameListSelect(list, SHIELD);
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));

        s.Click(VN_BUY_CHILD_BUY);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_BUY, 180u, FakeGameWords({}), FakeGameBytes(std::string()), 0u,
                                    FakeGameWords({SHIELD}), FakeGameBytes(std::string("\x01", 1))}));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));
        s.Click(VN_BUY_CHILD_BUY);  // awaited: nothing more goes out
        EXPECT_TRUE(s.Sent().empty());

        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_SELL, 2));  // another page's
        ASSERT_TRUE(s.server.Sync());
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));
        EXPECT_EQ(s.Child(VN_BUY_CHILD_ERROR), 0u);
        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_BUY, 2));
        ASSERT_TRUE(s.server.Sync());
        EXPECT_NE(s.Child(VN_BUY_CHILD_ERROR), 0u);
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));

        s.Click(VN_BUY_CHILD_BUY);
        ASSERT_EQ(s.Sent().size(), 1u);
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));
        ASSERT_TRUE(FakeGameVendorPay(s.server, 180) && FakeGameVendorItem(s.server, 52, TYPE_WEAPON, 60) &&
                    FakeGameVendorCarry(s.server, 52, 0) && FakeGameVendorDone(s.server, CHAR_TRANSACTION_BUY));
        ASSERT_TRUE(s.server.Sync());
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_BUY_CHILD_BUY)));  // 820 still buys a shield
    });
}

// A sale of a carried item: the server decodes the item and its value; the item stays listed
// until the server takes it, and a refusal leaves it there with Sell enabled again.
TEST(VnSession, ASaleIsSettledByTheServersAnswer) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 100));
        ASSERT_TRUE(FakeGameVendorItem(s.server, SWORD, TYPE_WEAPON, 40) && FakeGameVendorCarry(s.server, SWORD, 0));
        ASSERT_TRUE(FakeGameVendorService(s.server, CHAR_TRANSACTION_SELL, 0));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        s.Pick(VN_SELL_CHILD_INVENTORY, SWORD);
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_SELL_CHILD_SELL)));

        s.Click(VN_SELL_CHILD_SELL);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_OFFER);  // the whole stack: no quantities
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_SELL, 0u, FakeGameWords({SWORD}), 40u, FakeGameWords({})}));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_SELL_CHILD_SELL)));
        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_SELL, 4) && s.server.Sync());
        EXPECT_NE(s.Child(VN_SELL_CHILD_ERROR), 0u);
        EXPECT_NE(VnPlayerInventoryGetFrame(s.Child(VN_SELL_CHILD_INVENTORY), SWORD), 0u);
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_SELL_CHILD_SELL)));

        s.Click(VN_SELL_CHILD_SELL);
        ASSERT_EQ(s.Sent().size(), 1u);
        EXPECT_NE(VnPlayerInventoryGetFrame(s.Child(VN_SELL_CHILD_INVENTORY), SWORD), 0u);
        ASSERT_TRUE(FakeGameVendorRemove(s.server, SWORD) && FakeGameVendorDone(s.server, CHAR_TRANSACTION_SELL) &&
                    s.server.Sync());
        EXPECT_EQ(VnPlayerInventoryGetFrame(s.Child(VN_SELL_CHILD_INVENTORY), SWORD), 0u);
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_SELL_CHILD_SELL)));  // nothing left to sell
    });
}

// The customiser lists one piece of a customisable kind that is not yet bound, and leaves out
// one whose state flag forbids binding it, though it is as plain otherwise.
TEST(VnSession, AnItemWhoseFlagForbidsBindingIsNotOfferedForCustomising) {
    EXPECT_IN_CHILD({
        Session s;
        constexpr uint32_t CLOAK = 60, LOCKED = 61, PRICE = 100;
        constexpr uint32_t NOT_CUSTOMIZABLE = 0x80;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 1000));
        ASSERT_TRUE(FakeGameVendorItem(s.server, CLOAK, TYPE_WEAPON, 40, VN_CUSTOMIZE_TYPE_FLAG) &&
                    FakeGameVendorCarry(s.server, CLOAK, 0));
        ASSERT_TRUE(FakeGameVendorItem(s.server, LOCKED, TYPE_WEAPON, 40, VN_CUSTOMIZE_TYPE_FLAG | NOT_CUSTOMIZABLE) &&
                    FakeGameVendorCarry(s.server, LOCKED, 1));
        ASSERT_TRUE(FakeGameVendorService(s.server, CHAR_TRANSACTION_CUSTOMIZE, PRICE));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        const auto listed = [&](uint32_t item) {
            uint32_t shown = 0;
            FrameSendMsg(s.Child(VN_CUSTOMIZE_CHILD_INVENTORY), VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)item,
                         &shown);
            return shown != 0;
        };
        EXPECT_TRUE(listed(CLOAK));
        EXPECT_FALSE(listed(LOCKED));
        s.Pick(VN_CUSTOMIZE_CHILD_INVENTORY, CLOAK);
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE)));
    });
}

// A trader buying materials: the page asks the prices of what the player carries, then a quote
// for the picked stack; the quote the server gives is the price the sale is sent at.
TEST(VnSession, ATradersQuoteIsThePriceOfTheSale) {
    constexpr uint32_t MATERIAL = 11, TRADEABLE = 0x20, WOOD = 60, STONE = 61;
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 100));
        ASSERT_TRUE(FakeGameVendorItem(s.server, WOOD, MATERIAL, 2, TRADEABLE, 10) &&
                    FakeGameVendorCarry(s.server, WOOD, 0));
        ASSERT_TRUE(FakeGameVendorItem(s.server, STONE, MATERIAL, 2, TRADEABLE, 10) &&
                    FakeGameVendorCarry(s.server, STONE, 1));
        ASSERT_TRUE(FakeGameVendorTrader(s.server, CHAR_TRANSACTION_TRADE_SELL, MATERIAL, 10));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_QUOTE);  // the price list, newest first
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_TRADE_SELL, 1u, 0u, FakeGameWords({STONE, WOOD}), 0u,
                                    FakeGameWords({})}));

        s.Pick(VN_TRADE_SELL_CHILD_INVENTORY, STONE);
        s.Click(VN_TRADE_SELL_CHILD_REQUEST);
        sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_QUOTE);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_TRADE_SELL, 0u, 0u, FakeGameWords({STONE}), 0u, FakeGameWords({})}));
        ASSERT_TRUE(FakeGameVendorQuote(s.server, WOOD, 5) && s.server.Sync());  // not the one asked about
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_TRADE_SELL_CHILD_SELL)));
        ASSERT_TRUE(FakeGameVendorQuote(s.server, STONE, 30) && s.server.Sync());
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_TRADE_SELL_CHILD_SELL)));
        s.Click(VN_TRADE_SELL_CHILD_SELL);
        sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_OFFER);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_TRADE_SELL, 0u, FakeGameWords({STONE}), 30u, FakeGameWords({})}));
        ASSERT_TRUE(FakeGameVendorRemove(s.server, STONE) &&
                    FakeGameVendorDone(s.server, CHAR_TRANSACTION_TRADE_SELL) && s.server.Sync());
        EXPECT_EQ(VnPlayerInventoryGetFrame(s.Child(VN_TRADE_SELL_CHILD_INVENTORY), STONE), 0u);
        EXPECT_TRUE(s.Sent().empty());  // a settled sale holds no quote to cancel
    });
}

// A craft by a formula of one material and gold: the whole stacks that cover it and the gold
// go to the server; a refusal re-enables Craft, and only the server's answer settles it.
TEST(VnSession, ACraftHandsOverTheStacksTheServerDecodes) {
    constexpr uint32_t RECIPE = 70, SMALL = 71, LARGE = 72;
    EXPECT_IN_CHILD({
        uint32_t formula = ITEM_FORMULAS;
        for (uint32_t i = 0; i < ITEM_FORMULAS && formula == ITEM_FORMULAS; ++i) {
            const ConstItemFormula* f = ConstItemGetFormula(i);
            if (f && f->materialCount == 1 && f->gold && !f->skillPoints && f->materials[0].count >= 2) formula = i;
        }
        ASSERT_LT(formula, ITEM_FORMULAS);
        const ConstItemFormula& f = *ConstItemGetFormula(formula);
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 2 * f.gold));
        ASSERT_TRUE(FakeGameVendorMaterial(s.server, LARGE, f.materials[0].element, 250) &&
                    FakeGameVendorCarry(s.server, LARGE, 0));
        ASSERT_TRUE(FakeGameVendorMaterial(s.server, SMALL, f.materials[0].element, 1) &&
                    FakeGameVendorCarry(s.server, SMALL, 1));
        ASSERT_TRUE(FakeGameVendorRecipe(s.server, RECIPE, formula, 1));
        ASSERT_TRUE(FakeGameVendorGoods(s.server, {RECIPE}, 1.0f, CHAR_TRANSACTION_CRAFT));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        CtlFrameListSelect(CtlViewGetPage(s.Child(VN_CRAFT_CHILD_LIST)), RECIPE);
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_CRAFT_CHILD_CRAFT)));

        s.Click(VN_CRAFT_CHILD_CRAFT);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        // Whole stacks, smallest first: the given side's quantities stand at 1 each, as the
        // received side's count makes the message the one with quantities.
        EXPECT_EQ(sent[0].id, MSG_TRANSACTION);
        const std::string taken("\x01\x01", 2);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_CRAFT, f.gold, FakeGameWords({SMALL, LARGE}), FakeGameBytes(taken),
                                    0u, FakeGameWords({RECIPE}), FakeGameBytes(std::string("\x01", 1))}));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_CRAFT_CHILD_CRAFT)));
        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_CRAFT, 5) && s.server.Sync());
        EXPECT_NE(s.Child(VN_CRAFT_CHILD_ERROR), 0u);
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_CRAFT_CHILD_CRAFT)));
    });
}

// A trader selling: the server's price list fills the page, a quote is asked for the picked
// good, and the buy goes out at the quoted price; the page settles only on the server's answer.
TEST(VnSession, ATradersSaleToThePlayerIsAtTheQuotedPrice) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 500));
        ASSERT_TRUE(FakeGameVendorItem(s.server, SWORD, TYPE_WEAPON, 40) &&
                    FakeGameVendorItem(s.server, SHIELD, TYPE_WEAPON, 60));
        ASSERT_TRUE(FakeGameVendorTrader(s.server, CHAR_TRANSACTION_TRADE_BUY, 0, 1));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        s.Sent();
        ASSERT_TRUE(FakeGameVendorPrices(s.server, CHAR_TRANSACTION_TRADE_BUY, {SWORD, SHIELD}, {45, 0}));
        ASSERT_TRUE(s.server.Sync());
        const uint32_t list = CtlViewGetPage(s.Child(VN_TRADE_BUY_CHILD_LIST));
        ASSERT_NE(CtlFrameListGetItemFrameId(list, SWORD), 0u);
        ASSERT_NE(CtlFrameListGetItemFrameId(list, SHIELD), 0u);
        CtlFrameListSelect(list, SHIELD);
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_TRADE_BUY_CHILD_REQUEST)));

        s.Click(VN_TRADE_BUY_CHILD_REQUEST);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_QUOTE);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_TRADE_BUY, 0u, 0u, FakeGameWords({}), 0u, FakeGameWords({SHIELD})}));
        ASSERT_TRUE(FakeGameVendorQuote(s.server, SWORD, 5) && s.server.Sync());  // not the one asked about
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_TRADE_BUY_CHILD_BUY)));
        ASSERT_TRUE(FakeGameVendorQuote(s.server, SHIELD, 120) && s.server.Sync());
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_TRADE_BUY_CHILD_BUY)));

        s.Click(VN_TRADE_BUY_CHILD_BUY);
        sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_OFFER);
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_TRADE_BUY, 120u, FakeGameWords({}), 0u, FakeGameWords({SHIELD})}));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_TRADE_BUY_CHILD_BUY)));
        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_TRADE_BUY, 5) && s.server.Sync());
        EXPECT_NE(s.Child(VN_TRADE_BUY_CHILD_ERROR), 0u);
        EXPECT_TRUE(FrameIsShown(s.Child(VN_TRADE_BUY_CHILD_REQUEST)));
        EXPECT_TRUE(s.Sent().empty());  // a refused buy holds no quote to cancel

        // Asked again and bought: the paid price stays on the good's row.
        s.Click(VN_TRADE_BUY_CHILD_REQUEST);
        ASSERT_TRUE(FakeGameVendorQuote(s.server, SHIELD, 130) && s.server.Sync());
        s.Click(VN_TRADE_BUY_CHILD_BUY);
        ASSERT_EQ(s.Sent().size(), 2u);
        ASSERT_TRUE(FakeGameVendorPay(s.server, 130) && FakeGameVendorItem(s.server, 52, TYPE_WEAPON, 60) &&
                    FakeGameVendorCarry(s.server, 52, 0) && FakeGameVendorDone(s.server, CHAR_TRANSACTION_TRADE_BUY) &&
                    s.server.Sync());
        EXPECT_TRUE(FrameIsShown(s.Child(VN_TRADE_BUY_CHILD_REQUEST)));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_TRADE_BUY_CHILD_BUY)));
        EXPECT_TRUE(s.Sent().empty());
    });
}

// A collector: the trophies carried enable the exchange only once they cover the number
// wanted; the server decodes what is handed over (smallest stacks first, no more than wanted)
// and the reward; a refusal re-enables the exchange and only the server's answer settles it.
TEST(VnSession, ACollectorsExchangeHandsOverTheTrophiesTheServerDecodes) {
    constexpr uint32_t WANTED = 80, FANGS = 81, MORE_FANGS = 82, REWARD = 83, KEY = 7;
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FakeGameVendorPurse(s.server, 100));
        ASSERT_TRUE(FakeGameVendorTrophy(s.server, WANTED, KEY, 5));
        ASSERT_TRUE(FakeGameVendorTrophy(s.server, FANGS, KEY, 3) && FakeGameVendorCarry(s.server, FANGS, 0));
        ASSERT_TRUE(FakeGameVendorTrophy(s.server, 84, KEY + 1, 9) && FakeGameVendorCarry(s.server, 84, 2));
        ASSERT_TRUE(FakeGameVendorItem(s.server, REWARD, TYPE_WEAPON, 10));
        ASSERT_TRUE(FakeGameVendorCollector(s.server, WANTED, {REWARD}));
        ASSERT_TRUE(s.server.Sync());
        ASSERT_NE(s_page, 0u);
        ASSERT_EQ(VnItemGetItemId(s.Child(VN_COLLECT_CHILD_DETAIL)), REWARD);  // the first reward, selected
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_COLLECT_CHILD_EXCHANGE)));  // 3 of 5; the other kind counts not
        EXPECT_TRUE(FrameIsShown(s.Child(VN_COLLECT_CHILD_MISSING)));

        ASSERT_TRUE(FakeGameVendorTrophy(s.server, MORE_FANGS, KEY, 4) &&
                    FakeGameVendorCarry(s.server, MORE_FANGS, 1) && s.server.Sync());
        ASSERT_TRUE(FrameIsEnabled(s.Child(VN_COLLECT_CHILD_EXCHANGE)));
        EXPECT_FALSE(FrameIsShown(s.Child(VN_COLLECT_CHILD_MISSING)));
        s.Sent();

        s.Click(VN_COLLECT_CHILD_EXCHANGE);
        std::vector<FakeGameMessage> sent = s.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_TRANSACTION);  // 2 of the 4: with quantities
        EXPECT_EQ(FakeGameDescribe(sent[0].fields),
                  FakeGameDescribe({CHAR_TRANSACTION_COLLECT, 0u, FakeGameWords({FANGS, MORE_FANGS}),
                                    FakeGameBytes(std::string("\x03\x02", 2)), 0u, FakeGameWords({REWARD}),
                                    FakeGameBytes(std::string("\x01", 1))}));
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_COLLECT_CHILD_EXCHANGE)));
        s.Click(VN_COLLECT_CHILD_EXCHANGE);  // awaited: nothing more goes out
        EXPECT_TRUE(s.Sent().empty());
        ASSERT_TRUE(FakeGameVendorFailed(s.server, CHAR_TRANSACTION_COLLECT, 5) && s.server.Sync());
        EXPECT_NE(s.Child(VN_COLLECT_CHILD_ERROR), 0u);
        EXPECT_TRUE(FrameIsEnabled(s.Child(VN_COLLECT_CHILD_EXCHANGE)));

        s.Click(VN_COLLECT_CHILD_EXCHANGE);
        ASSERT_EQ(s.Sent().size(), 1u);
        // The server takes the trophies and hands the reward over: 2 fangs are left, too few.
        ASSERT_TRUE(FakeGameVendorRemove(s.server, FANGS) && FakeGameVendorTrophy(s.server, MORE_FANGS, KEY, 2) &&
                    FakeGameVendorItem(s.server, 85, TYPE_WEAPON, 10) && FakeGameVendorCarry(s.server, 85, 3) &&
                    FakeGameVendorDone(s.server, CHAR_TRANSACTION_COLLECT) &&
                    s.server.Sync());
        EXPECT_FALSE(FrameIsEnabled(s.Child(VN_COLLECT_CHILD_EXCHANGE)));
        EXPECT_TRUE(FrameIsShown(s.Child(VN_COLLECT_CHILD_MISSING)));
    });
}
