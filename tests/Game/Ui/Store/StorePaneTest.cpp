#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreStart.h"
#include "StoreRig.h"
#include "support/FrameHarnessText.h"

// The product pane's choice of the product to show, its two details panes taking turns, the
// category tabs, and the promotion page's texts by currency.

namespace {

// The width also enters the expected positions: a details pane put aside rests one full width to
// the right of its place.
constexpr float PANE_W = 1000.0f, PANE_H = 700.0f;

// Plays 40 steps of 0.1 s, 4 s in all, by broadcasting the prepare message directly. The layout
// runs after each step so that the moved children get their new placement.
void Settle() {
    for (int i = 0; i < 40; ++i) {
        float seconds = 0.1f;
        IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &seconds, nullptr);
        FrameLayoutRun();
    }
}

// A catalogue pricing every product code at 1.0 in currency 1, but the codes of these entries.
void PriceAllBut(CShopCart* cart, std::vector<uint32_t> unpricedEntries) {
    // Replaces the catalogue the rig's constructor gave the cart. Unwanted products stay listed at
    // price 0, so the item count remains complete and the catalogue is still accepted.
    NetShopCatalog catalog = {};
    catalog.currency = 1;
    for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
        bool priced = true;
        // Entries and product codes are different numbers, so each entry is translated first.
        // Entries sharing a code lose their price together.
        for (uint32_t entry : unpricedEntries) priced = priced && StoreGetProductCode(entry) != code;
        catalog.values[catalog.count] = code;
        catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(priced ? 1.0f : 0.0f);
    }
    // A failed assertion here leaves only this helper; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(CartTakeCatalog(cart, catalog));
}

// The pane picks its product while this runs, so the cart must have its prices beforehand.
uint32_t MakePane(CStoreRig& rig) {
    const uint32_t pane = FrameCreate(rig.store, 0, STORE_CHILD_STORE, StoreProductPaneProc, nullptr, nullptr);
    const MathVec2 pos = {0.0f, 0.0f}, size = {PANE_W, PANE_H};
    FrameSetRect(pane, &pos, &size);
    return pane;
}

float X(uint32_t frameId) {
    MathVec2 offset = {};
    FrameGetPlacement(frameId, &offset, nullptr, nullptr, nullptr);
    return offset.x;
}

// Gives the text's number with its arguments in braces, as in "75240{}", so no string files are
// needed.
std::string Text(uint32_t frameId) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frameId, &coded);
    return FrameTestReadableText(coded.Ptr());
}

}  // namespace

TEST(StorePane, ACategoryOpensOnItsFirstOfferedProduct) {
    struct OpenCase {
        const char* name;
        std::vector<uint32_t> unpriced;
        std::vector<std::string> shown;
        float listX;  // the list slid in, or out of view
    };
    // Prices are withheld by product code: if both entries had the same one, unpricing 17 would
    // take 66 away too and the second case could not work.
    ASSERT_NE(StoreGetProductCode(17), StoreGetProductCode(66));
    // Gathers every entry of category 0, the one the rig answers with by default, so that the last
    // case leaves it nothing to offer.
    std::vector<uint32_t> campaigns;
    for (uint32_t entry = 0; entry < STORE_ENTRY_NONE; ++entry)
        if (StoreEntryGetCategory(ConstStoreGet(entry)) == 0) campaigns.push_back(entry);
    const OpenCase cases[] = {
        {"all offered", {}, {"details 17"}, -10.0f},
        {"the first one not", {17}, {"details 66"}, -10.0f},
        {"none offered", campaigns, {}, -340.0f},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CStoreRig rig;
        PriceAllBut(&rig.cart, c.unpriced);
        const uint32_t pane = MakePane(rig);
        // Read before any time passes, since the choice is announced as the pane is created; with
        // nothing offered, nothing is announced.
        EXPECT_EQ(rig.TakeBus(), c.shown);
        Settle();
        EXPECT_NEAR(X(FrameGetChild(pane, STORE_PRODUCT_PANE_CHILD_LIST)), c.listX, 1.0f);
    }
}

TEST(StorePane, TheDetailsPanesTakeTurnsButNotForTheSameProduct) {
    CStoreRig rig;
    const uint32_t pane = MakePane(rig);  // product 17 in pane 1
    Settle();
    EXPECT_NEAR(X(FrameGetChild(pane, 1)), 315.0f, 1.0f);
    // The idle pane waits at 1000 + 315 = 1315, beyond the right edge of the 1000 wide parent.
    EXPECT_NEAR(X(FrameGetChild(pane, 2)), PANE_W + 315.0f, 1.0f);
    // Product 17 is already showing, so pane 1 must keep its place; a needless turn would have
    // moved it to 1315.
    FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam(17), nullptr);
    Settle();
    EXPECT_NEAR(X(FrameGetChild(pane, 1)), 315.0f, 1.0f);
    // A different product comes in on pane 2 and sends pane 1 out to the right, the two positions
    // exchanged.
    FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam(66), nullptr);
    Settle();
    EXPECT_NEAR(X(FrameGetChild(pane, 2)), 315.0f, 1.0f);
    EXPECT_NEAR(X(FrameGetChild(pane, 1)), PANE_W + 315.0f, 1.0f);
}

TEST(StorePane, TheTabsSwitchTheCategory) {
    CStoreRig rig;
    const uint32_t tabs = FrameCreate(rig.store, 0, STORE_CHILD_CATEGORIES, StoreCategoryTabsProc, nullptr, nullptr);
    // The tabs' child codes run opposite to the categories: child 0 sends category 1 and child 1
    // sends category 0.
    FrameSendMsg(FrameGetChild(tabs, 0), STORE_TAB_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(tabs, 1), STORE_TAB_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(rig.TakeBus(), (std::vector<std::string>{"category 1", "category 0"}));
    EXPECT_EQ(rig.Calls(), "Click\nClick\n");  // the tab's own, once a click
}

TEST(StorePane, ThePromotionsTextsFollowTheCurrency) {
    for (uint32_t currency : {1u, 2u}) {
        SCOPED_TRACE(currency);
        CStoreRig rig;
        // Set before the page is created, as its texts are read right after with no further
        // message to refresh them.
        rig.cart.m_currency = currency;
        const uint32_t promo = FrameCreate(rig.store, 0, STORE_CHILD_PROMO, StorePromoProc, nullptr, nullptr);
        EXPECT_EQ(Text(FrameGetChild(promo, 7)), currency == 2 ? "75241{}" : "75240{}");
        EXPECT_EQ(Text(FrameGetChild(promo, 13)), currency == 2 ? "63732{}" : "63731{}");
        // This text is the same in both currencies, unlike children 7 and 13, which have a
        // separate one for currency 2.
        EXPECT_EQ(Text(FrameGetChild(promo, 5)), "63737{}");
    }
}
