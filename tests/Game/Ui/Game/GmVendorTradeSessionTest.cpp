// The merchant and the trade window in the whole program against the scripted game server
// (tests/support/GameSession.h): the server's offer opens the program's own vendor window,
// whose Buy reaches the server as the transaction, and a trade the server offers for a second
// player is taken up, filled and accepted; each step is settled only by the server's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmTrade.h"
#include "Game/Ui/Game/GmTradeCart.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/FakeGameServerTrade.h"
#include "support/FakeGameServerVendor.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t SHIELD = 51, BOUGHT_SHIELD = 52, SWORD = 50, PARTNER_SHIELD = 53;
constexpr uint32_t TYPE_WEAPON = 1;
constexpr uint32_t PARTNER = 12, PARTNER_AGENT = 30;
constexpr uint32_t MSG_TRANSACTION = 0x4d, MSG_TRADE_OPEN = 0x00;

// Game thread: the first frame of class `proc` in `frame`'s tree (0: none).
uint32_t FindClass(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindClass(child, proc)) return found;
    return 0;
}

// The player's row and the character under the player's control: transactions go out only
// for a controlled character.
void TakeControl(FakeGameSessionServer& server) {
    ASSERT_TRUE(server.Send(0x59, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
    ASSERT_TRUE(server.Send(0x22, {GAME_SCENE_PLAYER_AGENT, 1u}));
}

uint32_t View() { return FindClass(IFrame::FrameGetRoot()->msg.m_id, GmViewProc); }

uint32_t Dialog(uint32_t index) {
    const uint32_t view = View();
    return view ? FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index) : 0;
}

// The buy page of the vendor window, once the window stands (0 before).
uint32_t BuyPage() {
    const uint32_t vendor = Dialog(GM_VIEW_DLG_VENDOR);
    return vendor ? FindClass(vendor, VnBuyProc) : 0;
}

void Quit(CGameSession& session) {
    ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
    EXPECT_TRUE(session.Server().WaitClosed());
}

// The merchant's goods open the vendor window on its buy page; a picked shield bought goes to
// the server as the buy transaction at the merchant's factor, Buy waits off until the server's
// answer, and the answer (paid, carried, done) gives it back.
void RunBuy() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        TakeControl(server);
        ASSERT_TRUE(FakeGameVendorPurse(server, 1000));
        ASSERT_TRUE(FakeGameVendorItem(server, SHIELD, TYPE_WEAPON, 60));
        // The creature is the merchant the player talks to: a new interaction.
        ASSERT_TRUE(server.Send(0xc4, {GAME_SCENE_CREATURE_AGENT}));
        ASSERT_TRUE(FakeGameVendorGoods(server, {SHIELD}, 1.5f));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitUntil([] { return BuyPage() != 0; }));
        bool ready = false;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t page = BuyPage();
            CtlFrameListSelect(CtlViewGetPage(FrameGetChild(page, VN_BUY_CHILD_LIST)), SHIELD);
            const uint32_t buy = FrameGetChild(page, VN_BUY_CHILD_BUY);
            ready = FrameIsEnabled(buy);
            if (ready) FrameNotifyParent(buy, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
        }));
        ASSERT_TRUE(ready);
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(MSG_TRANSACTION, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields),
                  FakeGameDescribe({CHAR_TRANSACTION_BUY, 180u, FakeGameWords({}), FakeGameBytes(std::string()), 0u,
                                    FakeGameWords({SHIELD}), FakeGameBytes(std::string("\x01", 1))}));
        bool waiting = false;
        ASSERT_TRUE(session.OnGame([&] { waiting = !FrameIsEnabled(FrameGetChild(BuyPage(), VN_BUY_CHILD_BUY)); }));
        EXPECT_TRUE(waiting);
        ASSERT_TRUE(FakeGameVendorPay(server, 180) && FakeGameVendorItem(server, BOUGHT_SHIELD, TYPE_WEAPON, 60) &&
                    FakeGameVendorCarry(server, BOUGHT_SHIELD, 0) && FakeGameVendorDone(server, CHAR_TRANSACTION_BUY));
        ASSERT_TRUE(server.Sync());
        // 820 still buys a shield: Buy is back once the server said done.
        EXPECT_TRUE(session.WaitUntil([] {
            const uint32_t page = BuyPage();
            return page && FrameIsEnabled(FrameGetChild(page, VN_BUY_CHILD_BUY));
        }));
        size_t buys = 0;
        for (const FakeGameMessage& m : server.Log()) buys += m.id == MSG_TRANSACTION;
        EXPECT_EQ(buys, 1u);
        Quit(session);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

// The trade client's requests since `seen` (ids 0-7), "(id,fields) ...", moving `seen` on.
std::string TradeSent(FakeGameSessionServer& server, size_t* seen) {
    EXPECT_TRUE(server.Sync());
    std::string out;
    for (; *seen < server.Log().size(); ++*seen) {
        const FakeGameMessage& m = server.Log()[*seen];
        if (m.id <= 0x07)
            out += "(" + std::to_string(m.id) + (m.fields.empty() ? "" : ",") + FakeGameDescribe(m.fields) + ") ";
    }
    return out;
}

// A second player asks to trade: the prompt comes, the player views it, drops a sword in,
// submits, and accepts the partner's shield; the window moves only on the server's answers
// and goes when the server ends the trade.
void RunTrade() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        TakeControl(server);
        ASSERT_TRUE(server.Send(0x20, GameSceneCharacter(PARTNER_AGENT, CHAR_CLASS_PLAYER_BASE + PARTNER, 0.0f,
                                                         -1900.0f)));
        ASSERT_TRUE(server.Send(0x59, {PARTNER, PARTNER_AGENT, 0u, 0u, 0u, 0u, u"Mira"}));
        ASSERT_TRUE(FakeGameVendorPurse(server, 500));
        ASSERT_TRUE(FakeGameVendorItem(server, SWORD, TYPE_WEAPON, 40) && FakeGameVendorCarry(server, SWORD, 0));
        ASSERT_TRUE(server.Sync());
        size_t seen = server.Log().size();
        // The server's open request for the partner, which the client answers with its value.
        ASSERT_TRUE(server.Send(MSG_TRADE_OPEN, {PARTNER}));
        EXPECT_EQ(TradeSent(server, &seen), "(0,12) ");
        auto state = [&session] {
            std::string text = "none";
            session.OnGame([&] {
                const uint32_t trade = Dialog(GM_VIEW_DLG_TRADE);
                if (!trade) return;
                uint32_t words[2] = {};
                FrameSendMsg(trade, GM_TRADE_MSG_GET_STATE, nullptr, words);
                text = std::to_string(words[0]) + "/" + std::to_string(words[1]);
            });
            return text;
        };
        auto click = [&session](uint32_t child) {
            return session.OnGame([&] {
                FrameSendMsg(FrameGetChild(Dialog(GM_VIEW_DLG_TRADE), child), CTL_BTN_MSG_CLICK, nullptr, nullptr);
            });
        };
        auto answer = [&server](uint32_t status) { return FakeGameTradeStatus(server, status) && server.Sync(); };
        ASSERT_TRUE(session.WaitUntil([] { return Dialog(GM_VIEW_DLG_TRADE) != 0; }));
        EXPECT_EQ(state(), "0/0");  // the prompt
        ASSERT_TRUE(session.OnGame([] { FrameSendMsg(Dialog(GM_VIEW_DLG_TRADE), GM_TRADE_MSG_VIEW, nullptr, nullptr); }));
        EXPECT_EQ(state(), "1/0");

        // The sword dropped on the cart: offered, and in the cart only once the server took it.
        ASSERT_TRUE(session.OnGame([] {
            const uint32_t cart = FrameGetChild(Dialog(GM_VIEW_DLG_TRADE), GM_TRADE_CHILD_CART_PLAYER);
            const uint32_t list = FrameGetChild(cart, GM_TRADE_CART_CHILD_LIST);
            uint32_t item = SWORD;
            FrameDragMsg m = {};
            m.value = DRAG_TYPE_ITEM;
            m.data = &item;
            IFrame::FrameSendRecord(IFrame::FrameFromId(CtlFrameListGetItemFrameId(list, 0)), FRAME_MSG_DROP, &m,
                                    nullptr);
        }));
        EXPECT_EQ(TradeSent(server, &seen), "(2,50, 1) ");
        EXPECT_EQ(state(), "1/4");
        ASSERT_TRUE(answer(FAKE_TRADE_ACCEPTED));
        EXPECT_EQ(state(), "1/0");

        ASSERT_TRUE(click(GM_TRADE_CHILD_BTN_MODIFY));
        EXPECT_EQ(TradeSent(server, &seen), "(3,0) ");
        ASSERT_TRUE(answer(FAKE_TRADE_ACCEPTED));
        EXPECT_EQ(state(), "2/0");

        ASSERT_TRUE(FakeGameVendorItem(server, PARTNER_SHIELD, TYPE_WEAPON, 60));
        ASSERT_TRUE(FakeGameTradePartnerGold(server, 0) && FakeGameTradePartnerItem(server, PARTNER_SHIELD, 1) &&
                    FakeGameTradePartnerSubmitted(server) && server.Sync());
        bool acceptable = false;
        ASSERT_TRUE(session.OnGame([&] {
            acceptable = FrameIsEnabled(FrameGetChild(Dialog(GM_VIEW_DLG_TRADE), GM_TRADE_CHILD_BTN_ACCEPT));
        }));
        ASSERT_TRUE(acceptable);
        ASSERT_TRUE(click(GM_TRADE_CHILD_BTN_ACCEPT));
        EXPECT_EQ(TradeSent(server, &seen), "(7) ");
        EXPECT_EQ(state(), "2/2");
        ASSERT_TRUE(answer(FAKE_TRADE_ACCEPTED));
        EXPECT_EQ(state(), "3/0");

        // The exchange is done: the server ends the trade and the window goes.
        ASSERT_TRUE(answer(FAKE_TRADE_OVER));
        EXPECT_TRUE(session.WaitUntil([] { return Dialog(GM_VIEW_DLG_TRADE) == 0; }));
        EXPECT_EQ(TradeSent(server, &seen), "");
        Quit(session);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmVendorTradeSession, AMerchantsGoodIsBoughtOnTheServersAnswer) { EXPECT_IN_CHILD(RunBuy()); }

TEST(GmVendorTradeSession, ATradeTheServerOffersIsTakenUpAndSettledByItsAnswers) { EXPECT_IN_CHILD(RunTrade()); }
