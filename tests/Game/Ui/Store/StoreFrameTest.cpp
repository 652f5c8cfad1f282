/*
 * Each test builds a StoreRig around a store frame, hands it shop results through Init, Catalog
 * and Checkout or a child's notification through Notify, and then looks at which children exist,
 * which pages are enabled and what the fakes logged. A result of the shop session must come before
 * the catalogue; Open delivers both, puts a recording class on the navigation bar and clears the
 * log. Calls empties the log as it reads it, so an expected text covers just what happened since
 * the log was last taken.
 */
#include "Game/Ui/Store/Store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Lang/Lang.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/UiLanguage.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeStoreReads.h"
#include "support/fakes/FakeStoreServices.h"
#include "support/fakes/FakeUiLanguage.h"
#include "StoreFrameRig.h"

// The store frame's page machine over the shop transactions: which page each answer and
// click leads to, the boxes of refused requests and what their retry sends again.

TEST(StoreFrame, TheCatalogueOpensTheStartPageOrThePromotion) {
    // The value goes into the open record's third field, so the same answers are played once for
    // each way of opening.
    for (uint32_t promotion : {0u, 1u}) {
        SCOPED_TRACE(promotion);
        StoreRig rig(promotion);
        EXPECT_EQ(rig.Calls(), "ShopInit\n");
        EXPECT_TRUE(rig.Child(STORE_CHILD_NET_WAIT));
        rig.Init(0);
        EXPECT_FALSE(rig.Child(STORE_CHILD_NET_WAIT));
        EXPECT_EQ(rig.Calls(), "ShopCatalog\n");
        EXPECT_FALSE(rig.Child(STORE_CHILD_START_PAGE));  // no page before the catalogue
        rig.Catalog(PricedCatalog());
        EXPECT_EQ(rig.Shown(STORE_CHILD_START_PAGE), promotion == 0);
        EXPECT_EQ(rig.Shown(STORE_CHILD_PROMO), promotion == 1);
        EXPECT_FALSE(rig.Shown(STORE_CHILD_CHECKOUT));  // passed through on the way
        EXPECT_TRUE(rig.Shown(STORE_CHILD_NAV_BAR));
        // With promotion 0 the start page is already showing and there is nothing to go back from.
        if (!promotion) continue;
        // Back from the promotion (a click on it) is the start page.
        rig.Notify(STORE_CHILD_PROMO, 7);
        EXPECT_TRUE(rig.Shown(STORE_CHILD_START_PAGE));
        EXPECT_FALSE(rig.Shown(STORE_CHILD_PROMO));
    }
}

// A category can be set from the promotion page, and stepping back from the product pane then
// lands on the start page, not on the promotion the visit began with.
TEST(StoreFrame, ACategoryChosenOnThePromotionGoesBackToTheStartPage) {
    StoreRig rig(1);
    rig.Open();
    FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(1), nullptr);
    EXPECT_TRUE(rig.Shown(STORE_CHILD_STORE));
    // Starts at a value the test never sets as a category, so a question left unanswered cannot
    // pass for the expected 1.
    uint32_t category = 9;
    FrameSendMsg(rig.store, STORE_MSG_GET_CATEGORY, nullptr, &category);  // the pane asks its parent
    EXPECT_EQ(category, 1u);
    rig.Notify(STORE_CHILD_SHOP_PREV, 7);
    EXPECT_TRUE(rig.Shown(STORE_CHILD_START_PAGE));
    EXPECT_FALSE(rig.Shown(STORE_CHILD_STORE));
    // Open cleared the log, so this one click is all that the category change and the step back
    // together may cause, art requests aside.
    EXPECT_EQ(rig.Calls(), "Click\n");
}

// Each case brings a fresh store to one refusal, checks the box it opens and presses that box's
// second button. The code in the box is the result's own error where it has one, and 9999 where
// the result reports success but its contents are not accepted.
TEST(StoreFrame, RefusalsOpenTheirBoxAndRetrySendsTheRequestAgain) {
    struct RefusalCase {
        const char* name;
        std::function<void(StoreRig&)> refuse;
        uint32_t box, kind, code;
        const char* retried;  // what the box's second button sends ("": nothing)
    };
    // Errors 3 and 11 share box kind 55 but open under different child codes, and after 11 the
    // second button sends nothing.
    const std::vector<RefusalCase> cases = {
        {"init failed", [](StoreRig& r) { r.Init(3); }, STORE_CHILD_ERROR_INIT, 55, 3, "ShopInit\n"},
        {"init refused", [](StoreRig& r) { r.Init(11); }, STORE_CHILD_ERROR_INIT_REFUSED, 55, 11, ""},
        {"catalogue failed",
         [](StoreRig& r) {
             NetShopCatalog c = PricedCatalog();
             c.error = 5;
             r.Init(0);
             r.Catalog(c);
         },
         STORE_CHILD_ERROR_CATALOG, 56, 5, "ShopCatalog\n"},
        {"catalogue in currency 4",
         [](StoreRig& r) {
             // The error field stays 0 here, so the refusal can only come from the currency.
             NetShopCatalog c = PricedCatalog();
             c.currency = 4;
             r.Init(0);
             r.Catalog(c);
         },
         STORE_CHILD_ERROR_CATALOG, 56, 9999, "ShopCatalog\n"},
        {"catalogue of 79 items",
         [](StoreRig& r) {
             NetShopCatalog c = PricedCatalog();
             // Only the count is raised, to one more than NET_SHOP_ITEMS; no further item is
             // filled in.
             c.count = NET_SHOP_ITEMS + 1;
             r.Init(0);
             r.Catalog(c);
         },
         STORE_CHILD_ERROR_CATALOG, 56, 9999, "ShopCatalog\n"},
        {"checkout failed",
         [](StoreRig& r) {
             // A checkout result is tried from the opened store with an empty cart, which is why
             // the request sent again is logged with 0 lines.
             r.Open();
             r.Checkout(CheckoutResult(7, 1));
         },
         STORE_CHILD_ERROR_CHECKOUT, 59, 7, "ShopCheckout 0\n"},
        {"checkout in currency 4",
         [](StoreRig& r) {
             r.Open();
             r.Checkout(CheckoutResult(0, 4));
         },
         STORE_CHILD_ERROR_CHECKOUT, 59, 9999, "ShopCheckout 0\n"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        c.refuse(rig);
        std::string calls = rig.Calls();
        // The log also holds the requests made on the way to the refusal, such as ShopInit, so the
        // box's line is searched for instead of comparing the whole text. Reading it empties the
        // log, leaving only the retry for the next check.
        EXPECT_NE(calls.find(rig.Box(c.box, c.kind, c.code)), std::string::npos) << calls;
        const bool pagesBefore = rig.Shown(STORE_CHILD_START_PAGE);
        // Notify makes a plain child under the box's code if the fake left none, so the store
        // hears the button from the child code it expects.
        rig.Notify(c.box, 8);
        EXPECT_EQ(rig.Calls(), c.retried);
        EXPECT_EQ(rig.Shown(STORE_CHILD_START_PAGE), pagesBefore);  // the page stays as it was
    }
}

TEST(StoreFrame, TheCartsReadinessReachesTheNavigationBar) {
    StoreRig rig;
    rig.Open();
    CShopCart* cart = rig.Cart();
    ASSERT_TRUE(cart);
    // Adding an entry gives it one unit, so the bar hears 1; quantity 0 then gives 0 and quantity
    // 2 gives 1 again, the sequence checked below.
    CartAdd(cart, ENTRY);
    CartSetQuantity(cart, ENTRY, 0);  // a line of no units is not ready
    CartSetQuantity(cart, ENTRY, 2);
    EXPECT_EQ(rig.navReady, (std::vector<uint32_t>{1, 0, 1}));
    // The bar's checkout goes to the checkout page; emptying the cart there goes back.
    rig.Notify(STORE_CHILD_NAV_BAR, 85);
    EXPECT_TRUE(rig.Shown(STORE_CHILD_CHECKOUT));
    EXPECT_FALSE(rig.Shown(STORE_CHILD_START_PAGE));
    // The page changes within this call: no frame time passes before the checks.
    CartRemove(cart, ENTRY);
    EXPECT_TRUE(rig.Shown(STORE_CHILD_START_PAGE));
    EXPECT_FALSE(rig.Shown(STORE_CHILD_CHECKOUT));
}

TEST(StoreFrame, LeavingAsksFirstOnlyWithItemsInTheCart) {
    StoreRig rig;
    rig.Open();
    CartAdd(rig.Cart(), ENTRY);
    rig.Notify(STORE_CHILD_NAV_BAR, 86);
    EXPECT_TRUE(rig.Child(STORE_CHILD_LEAVE_QUESTION));
    EXPECT_FALSE(rig.closed);
    rig.Notify(STORE_CHILD_LEAVE_QUESTION, 12);  // yes: the cart is emptied
    EXPECT_TRUE(rig.Cart()->m_lines.empty());
    // The same notification as before, but the cart is now empty, so the store closes without
    // asking: its parent hears STORE_NOTIFY_CLOSED and the frame is disabled.
    rig.Notify(STORE_CHILD_NAV_BAR, 86);
    EXPECT_TRUE(rig.closed);
    EXPECT_FALSE(FrameIsEnabled(rig.store));
}

TEST(StoreFrame, APurchaseShowsTheConfirmationAndContinuingEmptiesTheCart) {
    StoreRig rig;
    rig.Open();
    CartAdd(rig.Cart(), ENTRY);
    rig.Notify(STORE_CHILD_NAV_BAR, 85);
    // The request lists one line, 17x1, for the single unit of ENTRY. Until its result arrives the
    // whole store is disabled and the wait child exists, so both must be undone by the answer.
    rig.Notify(STORE_CHILD_CHECKOUT_NEXT, 7);
    EXPECT_EQ(rig.Calls(), "Click\nShopCheckout 1 17x1\n");  // the checkout page's request
    EXPECT_FALSE(FrameIsEnabled(rig.store));
    EXPECT_TRUE(rig.Child(STORE_CHILD_CHECKOUT_WAIT));
    rig.Checkout(CheckoutResult(0, 1));
    EXPECT_FALSE(rig.Child(STORE_CHILD_CHECKOUT_WAIT));
    EXPECT_TRUE(FrameIsEnabled(rig.store));
    EXPECT_TRUE(rig.Shown(STORE_CHILD_CONFIRM));
    EXPECT_EQ(rig.Cart()->m_lines.size(), 1u);  // bought, but nothing is emptied yet
    rig.Notify(STORE_CHILD_CONFIRM, 8);         // continue shopping
    EXPECT_TRUE(rig.Cart()->m_lines.empty());
    EXPECT_TRUE(rig.Shown(STORE_CHILD_START_PAGE));
    EXPECT_FALSE(rig.Shown(STORE_CHILD_CONFIRM));
}

TEST(StoreFrame, ClosingEndsTheShopSessionAndTheStoreMusic) {
    {
        StoreRig rig;
        rig.Open();
        // Destroyed by hand while the rig lives, so that the calls made by the closing can still
        // be read from the log.
        FrameDestroy(rig.store);
        EXPECT_EQ(rig.Calls(), "ShopEnd\nMusic 4 0xf1145736\n");
    }
}

TEST(StoreFrame, ALanguageTheStoreLacksGivesWayToTheAlternateWhileItIsOpen) {
    struct LanguageCase {
        const char* name;
        bool allowed;
        uint32_t reason;
        std::string atOpen;
    };
    // The box's text takes the language's name as its argument, so the 6 here must match the
    // language given to the fake below.
    const std::string box = "ErrorBox(0,0,40930{" + std::to_string(LangGetNameTextId(6)) + "{}},modeless)\n";
    // Both refusals switch to the alternate language, but only the store's own reason also shows
    // the box, and after the switch.
    const LanguageCase cases[] = {
        {"allowed", true, 0, ""},
        {"not in the store", false, UI_LANGUAGE_REASON_STORE, "LanguageAlternate\n" + box},
        {"not for the account", false, UI_LANGUAGE_REASON_ACCOUNT, "LanguageAlternate\n"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the rig is built, because its constructor already creates the store, and the
        // language is dealt with at that point.
        g_fakeUiLanguage = {6, c.allowed, c.reason};
        StoreRig rig;
        std::string calls = rig.Calls();
        // Drops the first logged line: "ShopInit\nLanguageAlternate\n" leaves
        // "LanguageAlternate\n", and "ShopInit\n" alone leaves the empty text of the allowed case.
        EXPECT_EQ(calls.substr(calls.find('\n') + 1), c.atOpen);  // after the shop session's start
        FrameDestroy(rig.store);
        // The language is restored exactly when it was replaced; an allowed language must see no
        // restore at all.
        EXPECT_EQ(rig.Calls().find("LanguageRestore") != std::string::npos, !c.allowed);
    }
    // The fake is a global that outlives the rigs, so it is reset for tests that run later in the
    // same process.
    g_fakeUiLanguage = {};
}
