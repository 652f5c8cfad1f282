// The trade window on the real trade, character, item and network clients against the scripted
// game server: each request reaches the server as its protocol message, and only the server's
// answer moves the window on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmTrade.h"
#include "Game/Ui/Game/GmTradeCart.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiLanguage.h"
#include "support/FakeGameServerTrade.h"
#include "support/FakeGameServerVendor.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t PLAYER = 1, OWN_AGENT = 1, PARTNER = 2, PARTNER_AGENT = 5;
constexpr uint32_t SWORD = 50, SHIELD = 51, AXE = 52;
constexpr uint32_t TYPE_WEAPON = 1;

struct Session {
    FakeGameServer server;
    size_t seen = 0;
    uint32_t trade = 0;

    explicit Session(bool incoming = false) {
        FrameTestCoreStart();
        UiLanguageRegisterTextFiles();  // the files are missing: empty texts
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        EXPECT_TRUE(server.Connect());
        EXPECT_TRUE(FakeGameVendorPlayer(server, PLAYER, OWN_AGENT));
        EXPECT_TRUE(server.Send(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"}));
        EXPECT_TRUE(FakeGameVendorPurse(server, 500));
        EXPECT_TRUE(FakeGameVendorItem(server, SWORD, TYPE_WEAPON, 40) && FakeGameVendorCarry(server, SWORD, 0));
        EXPECT_TRUE(FakeGameVendorItem(server, AXE, TYPE_WEAPON, 40) && FakeGameVendorCarry(server, AXE, 1));
        // The partner's request (0x00) opens the prompt; the player's own (0x05) the trade.
        EXPECT_TRUE(incoming ? server.Send(0x00, {PARTNER}) : FakeGameTradeOpen(server, PARTNER));
        EXPECT_TRUE(server.Sync());
        const GmTradeParams params = {incoming ? 1u : 0u, PARTNER};
        trade = FrameCreate(0, 0x141, 73, GmTradeProc, (void*)&params, u"DlgTrade");
        seen = server.Log().size();
    }
    ~Session() {
        if (FrameIsValid(trade)) FrameDestroy(trade);
        AgentClearAll(1);
        FrameTestCoreStop();
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(trade, code); }
    void Click(uint32_t code) { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // The player drops an item on the cart.
    void Drop(uint32_t item) {
        const uint32_t list = FrameGetChild(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_CHILD_LIST);
        FrameDragMsg m = {};
        m.value = DRAG_TYPE_ITEM;
        m.data = &item;
        IFrame::FrameSendRecord(IFrame::FrameFromId(CtlFrameListGetItemFrameId(list, 0)), FRAME_MSG_DROP, &m, nullptr);
    }
    // "state/transaction".
    std::string State() const {
        uint32_t words[2] = {};
        FrameSendMsg(trade, GM_TRADE_MSG_GET_STATE, nullptr, words);
        return std::to_string(words[0]) + "/" + std::to_string(words[1]);
    }
    uint32_t Carted() const {
        uint32_t used = 0;
        FrameSendMsg(Child(GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_GET_COUNT, nullptr, &used);
        return used;
    }
    // The trade requests the client sent since the last call: "(id,fields...)".
    std::string Sent() {
        EXPECT_TRUE(server.Sync());
        std::string out;
        for (; seen < server.Log().size(); ++seen) {
            const FakeGameMessage& m = server.Log()[seen];
            if (m.id <= 0x07) out += "(" + std::to_string(m.id) + (m.fields.empty() ? "" : ",") +
                                     FakeGameDescribe(m.fields) + ") ";
        }
        return out;
    }
    // The player takes an item out of the own cart: it left the bags.
    void TakeOut(uint32_t item) {
        uint32_t removed[4] = {1, item, 0, 0};
        FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, removed, nullptr);
    }
    void Answer(uint32_t status) { ASSERT_TRUE(FakeGameTradeStatus(server, status) && server.Sync()); }
};

}  // namespace

// An item in, a refused one out, the offer submitted, the partner's offer, the accept and the
// trade's end: every step is the server's.
TEST(GmTradeSession, ATradeMovesOnlyOnTheServersAnswers) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(FrameIsValid(s.trade));
        s.Drop(SWORD);
        EXPECT_EQ(s.Sent(), "(2,50, 1) ");
        EXPECT_EQ(s.State(), "1/4");
        s.Answer(FAKE_TRADE_ACCEPTED);
        EXPECT_EQ(s.State(), "1/0");
        EXPECT_EQ(s.Carted(), 1u);

        s.Drop(AXE);
        EXPECT_EQ(s.Sent(), "(2,52, 1) ");
        s.Answer(FAKE_TRADE_REFUSED);  // exactly the refused item leaves the cart
        EXPECT_EQ(s.State(), "1/0");
        EXPECT_EQ(s.Carted(), 1u);

        s.Click(GM_TRADE_CHILD_BTN_MODIFY);
        EXPECT_EQ(s.Sent(), "(3,0) ");
        EXPECT_EQ(s.State(), "1/6");
        s.Answer(FAKE_TRADE_ACCEPTED);
        EXPECT_EQ(s.State(), "2/0");
        EXPECT_FALSE(FrameIsEnabled(s.Child(GM_TRADE_CHILD_BTN_ACCEPT)));

        ASSERT_TRUE(FakeGameTradePartnerGold(s.server, 700) && FakeGameTradePartnerItem(s.server, SHIELD, 1) &&
                    FakeGameTradePartnerSubmitted(s.server) && s.server.Sync());
        ASSERT_TRUE(FrameIsEnabled(s.Child(GM_TRADE_CHILD_BTN_ACCEPT)));
        s.Click(GM_TRADE_CHILD_BTN_ACCEPT);
        EXPECT_EQ(s.Sent(), "(7) ");
        EXPECT_EQ(s.State(), "2/2");
        s.Answer(FAKE_TRADE_ACCEPTED);
        EXPECT_EQ(s.State(), "3/0");

        s.Answer(FAKE_TRADE_OVER);  // the exchange is done: the window goes
        EXPECT_EQ(s.Sent(), "");
        EXPECT_FALSE(FrameIsValid(s.trade));
    });
}

namespace {

constexpr uint32_t FAKE_TRADE_FINALIZING = 3;  // the trade status the server sends once both accepted

struct ServerCase {
    const char* name;
    bool incoming;
    void (*run)(Session& s);
    const char* logged;
    bool ended = false;  // the server's sequence ends the trade: the window is gone
};

const ServerCase SERVER_CASES[] = {
    {"finalising while the partner's request is still a prompt", true,
     [](Session& s) {
         s.Answer(FAKE_TRADE_FINALIZING);
         EXPECT_EQ(s.State(), "0/0");
         s.Click(GM_TRADE_CHILD_BTN_VIEW);  // the prompt still opens the trade
         EXPECT_EQ(s.State(), "1/0");
     },
     "GmTrade: finalising dropped, the trade with player 2 was not viewed yet"},
    {"Modify once the server finalises a submitted offer", false,
     [](Session& s) {
         s.Click(GM_TRADE_CHILD_BTN_MODIFY);
         s.Answer(FAKE_TRADE_ACCEPTED);
         s.Answer(FAKE_TRADE_FINALIZING);
         EXPECT_EQ(s.State(), "4/0");
         EXPECT_FALSE(FrameIsEnabled(s.Child(GM_TRADE_CHILD_BTN_MODIFY)));
         s.Sent();
         // A click that reaches the window all the same.
         FrameNotifyParent(s.Child(GM_TRADE_CHILD_BTN_MODIFY), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
         EXPECT_EQ(s.Sent(), "");
         EXPECT_EQ(s.State(), "4/0");
     },
     "GmTrade: Modify ignored, the trade is finalising"},
    {"two withdrawals queued when the server begins finalising", false,
     [](Session& s) {
         s.Drop(SWORD);
         s.Answer(FAKE_TRADE_ACCEPTED);
         s.Drop(AXE);
         s.Answer(FAKE_TRADE_ACCEPTED);
         s.TakeOut(SWORD);
         s.TakeOut(AXE);
         EXPECT_EQ(s.State(), "1/5");
         s.Answer(FAKE_TRADE_FINALIZING);
         s.Answer(FAKE_TRADE_ACCEPTED);  // the first withdrawal's answer
         EXPECT_EQ(s.State(), "4/0");
     },
     "GmTrade: withdrawal of item 52 dropped, the trade is finalising"},
    {"the trade ends with only items the client does not know offered", false,
     [](Session& s) {
         ASSERT_TRUE(FakeGameTradePartnerItem(s.server, SHIELD, 1) && s.server.Send(0x09, {}) && s.server.Sync());
     },
     "GmTrade: offered item 51 is unknown, left out of the trade's summary", true},
};

}  // namespace

// What the server may send in an order the window cannot follow is logged and dropped; the
// window still cancels through the server afterwards.
TEST(GmTradeSession, ServerSequencesTheWindowCannotFollowAreLoggedAndDropped) {
    for (const ServerCase& c : SERVER_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_IN_CHILD({
            Session s(c.incoming);
            CLogCapture log;
            ASSERT_TRUE(FrameIsValid(s.trade));
            c.run(s);
            EXPECT_TRUE(log.Contains(c.logged));
            if (c.ended) {
                EXPECT_FALSE(FrameIsValid(s.trade));
                return;
            }
            s.Sent();
            FrameClose(s.trade);  // the window still works: its cancel reaches the server
            EXPECT_EQ(s.Sent(), "(1) ");
            s.Answer(FAKE_TRADE_ACCEPTED);
            EXPECT_FALSE(FrameIsValid(s.trade));
        });
    }
}
