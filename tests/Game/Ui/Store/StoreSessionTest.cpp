// The in-game store in the whole program (tests/support/GameSession.h): brought to the select
// screen by the session's login, the pre-game opens the store over the game root, whose shop
// session, catalogue and checkout are the network client's real transactions with the fake
// authentication server (FakeGcServer), which decodes them and gives the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Ui.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/GameSession.h"
#include "support/InChild.h"

namespace {

// The authentication server's store messages from the client.
constexpr uint32_t SHOP_INIT = 4, SHOP_CATALOG = 39, SHOP_CHECKOUT = 44, SHOP_END = 45;
// What the store's pages tell it: the checkout page's Next, the confirmation's "continue shopping".
constexpr uint32_t CHECKOUT_NEXT_CLICK = 7, CONFIRM_CONTINUE = 8;
constexpr uint64_t PLATFORM_ACCOUNT = 76561197960287930ull;

// Game thread: the first frame of class `proc` in `frame`'s tree (0: none).
uint32_t FindClass(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindClass(child, proc)) return found;
    return 0;
}

uint32_t Store() { return FindClass(IFrame::FrameGetRoot()->msg.m_id, StoreFrameProc); }

// A page shows while it stands enabled: the store's machine disables the pages it hides.
bool Shown(uint32_t code) {
    const uint32_t store = Store();
    const uint32_t page = store ? FrameGetChild(store, code) : 0;
    return page && FrameIsEnabled(page);
}

void Notify(uint32_t code, uint32_t id) { FrameNotifyParent(FrameGetChild(Store(), code), id, nullptr, nullptr); }

CShopCart* Cart() {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    return cart;
}

// Up to the select screen, where the pre-game opens the store as the select screen asks it
// to; true once the store shows its start page over the catalogue.
bool OpenStore(CGameSession& session) {
    if (!session.ReachSelect()) return false;
    const bool asked = session.OnGame([] {
        StoreOpenRecord open = {};
        FrameNotifyParent(FindClass(IFrame::FrameGetRoot()->msg.m_id, UiChSelect), PREGAME_SELECT_NOTIFY_STORE, &open,
                          nullptr);
    });
    return asked && session.WaitUntil([] { return Shown(STORE_CHILD_START_PAGE); });
}

// The first entry the store offers in the player's region that the cart takes (entries: the
// store's table, 100 when there is none).
uint32_t OfferedEntry() {
    for (uint32_t entry = 0; entry < CONST_STORE_ENTRIES; ++entry)
        if (StoreIsOffered(Cart(), entry) && CartGetAddStatus(Cart(), entry) == CART_ADD_OK) return entry;
    return CONST_STORE_ENTRIES;
}

// Leaves with an empty cart (nothing asked), back on the select screen, and quits there.
void LeaveAndQuit(CGameSession& session) {
    ASSERT_TRUE(session.OnGame([] { Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_LEAVE); }));
    EXPECT_TRUE(session.WaitUntil([] { return !Store() && UiGetState() == UI_STATE_CHAR_SELECT; }));
    EXPECT_TRUE(session.Server().Auth().WaitReceived(SHOP_END));
    ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
}

// The store opens its shop session, fetches the server's catalogue and prices its products by
// it in the server's currency, and leaving ends the session.
void RunBrowse() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const int code = session.Run([&] {
        ASSERT_TRUE(OpenStore(session));
        FakeGcServer& auth = session.Server().Auth();
        EXPECT_TRUE(auth.WaitReceived(SHOP_INIT));
        EXPECT_TRUE(auth.WaitReceived(SHOP_CATALOG));
        uint32_t entry = CONST_STORE_ENTRIES, currency = 0;
        float prices[NET_SHOP_CURRENCIES] = {};
        bool navigation = false;
        ASSERT_TRUE(session.OnGame([&] {
            entry = OfferedEntry();
            currency = Cart()->m_currency;
            if (entry < CONST_STORE_ENTRIES) StoreCopyPrices(entry, prices);
            navigation = Shown(STORE_CHILD_NAV_BAR);
        }));
        EXPECT_TRUE(navigation);
        EXPECT_EQ(currency, 1u);
        ASSERT_LT(entry, CONST_STORE_ENTRIES);
        EXPECT_FLOAT_EQ(prices[1], GAME_SESSION_SHOP_PRICE);
        LeaveAndQuit(session);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

// Under a platform account, a product in the cart goes through checkout to the server, which
// decodes the order; the confirmation shows, the cart stays until the player continues
// shopping, and then the start page is back with the cart empty.
void RunPurchase() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    session.PlatformAccount(PLATFORM_ACCOUNT);
    const int code = session.Run([&] {
        ASSERT_TRUE(OpenStore(session));
        FakeGcServer& auth = session.Server().Auth();
        uint32_t entry = CONST_STORE_ENTRIES;
        ASSERT_TRUE(session.OnGame([&] {
            entry = OfferedEntry();
            if (entry == CONST_STORE_ENTRIES) return;
            CartAdd(Cart(), entry);
            Notify(STORE_CHILD_NAV_BAR, STORE_NAV_NOTIFY_CHECKOUT);
        }));
        ASSERT_LT(entry, CONST_STORE_ENTRIES);
        ASSERT_TRUE(session.WaitUntil([] { return Shown(STORE_CHILD_CHECKOUT); }));
        ASSERT_TRUE(session.OnGame([] { Notify(STORE_CHILD_CHECKOUT_NEXT, CHECKOUT_NEXT_CLICK); }));
        ASSERT_TRUE(auth.WaitReceived(SHOP_CHECKOUT));
        FakeGcMessage order;
        ASSERT_TRUE(auth.LastMessage(SHOP_CHECKOUT, &order));
        // {transaction, the platform account, currency, the counted product codes, the counted
        // quantities}: the counts among the numbers, the account and the arrays as bytes.
        uint32_t product = 0;
        ASSERT_TRUE(session.OnGame([&] { product = StoreGetProductCode(entry); }));
        ASSERT_EQ(order.values.size(), 4u);
        EXPECT_EQ(std::vector<uint32_t>(order.values.begin() + 1, order.values.end()), (std::vector<uint32_t>{0, 1, 1}));
        ASSERT_EQ(order.bytes.size(), 3u);
        uint64_t account = 0;
        uint32_t ordered[2] = {};
        ASSERT_EQ(order.bytes[0].size(), sizeof(account));
        memcpy(&account, order.bytes[0].data(), sizeof(account));
        EXPECT_EQ(account, PLATFORM_ACCOUNT);
        ASSERT_EQ(order.bytes[1].size(), sizeof(uint32_t));
        ASSERT_EQ(order.bytes[2].size(), sizeof(uint32_t));
        memcpy(&ordered[0], order.bytes[1].data(), sizeof(uint32_t));
        memcpy(&ordered[1], order.bytes[2].data(), sizeof(uint32_t));
        EXPECT_EQ(ordered[0], product);
        EXPECT_EQ(ordered[1], 1u);

        ASSERT_TRUE(session.WaitUntil([] { return Shown(STORE_CHILD_CONFIRM); }));
        size_t lines = 0;
        ASSERT_TRUE(session.OnGame([&] { lines = Cart()->m_lines.size(); }));
        EXPECT_EQ(lines, 1u);  // bought, and nothing emptied before the player continues
        ASSERT_TRUE(session.OnGame([] { Notify(STORE_CHILD_CONFIRM, CONFIRM_CONTINUE); }));
        ASSERT_TRUE(session.WaitUntil([] { return Shown(STORE_CHILD_START_PAGE) && Cart()->m_lines.empty(); }));
        LeaveAndQuit(session);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(StoreSession, TheStoreShowsTheServersCatalogueAndLeaves) { EXPECT_IN_CHILD(RunBrowse()); }

TEST(StoreSession, AProductIsBoughtAndShoppingContinues) { EXPECT_IN_CHILD(RunPurchase()); }
