/*
 * Drives the cart functions directly on a CShopCart and checks both the state they leave in it and
 * the messages they send on the way. A CartBus has to exist before the cart calls whose messages a
 * test wants to read, since its constructor does the subscribing. Take hands over the text
 * gathered so far and starts afresh, so a test calls it once after its setup to keep the setup's
 * messages out of the comparison. The region that decides which variants fit is a global of the
 * fakes, shared by the tests of this program.
 */
#include "Game/Ui/Store/StoreShopCart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeStoreReads.h"

// The shopping cart on the real frame bus: a listening frame writes each store message the
// cart sends as "add 3", "update 3=2", "remove 3", "replaced 1>4", "replaced".

namespace {

// Records what the cart broadcasts, in order, as text that a test can compare in one go. The order
// of the lines is therefore part of what the tests check.
class CartBus {
public:
    CartBus() {
        m_frame = FrameCreate(1, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        m_frames.LogOnly({0});
        Listen(STORE_MSG_ADD_TO_CART, [](void* p1) { return "add " + std::to_string(StoreMsgValue(p1)); });
        // Read as signed because emptying the cart sends a removal with the value 0xFFFFFFFF,
        // which then prints as "remove -1" instead of 4294967295.
        Listen(STORE_MSG_REMOVE_TO_CART, [](void* p1) { return "remove " + std::to_string((int32_t)StoreMsgValue(p1)); });
        Listen(STORE_MSG_UPDATE_TO_CART, [](void* p1) {
            const StoreCartUpdate* u = static_cast<const StoreCartUpdate*>(p1);
            return "update " + std::to_string(u->entry) + "=" + std::to_string(u->quantity);
        });
        Listen(STORE_MSG_ITEM_REPLACED, [](void* p1) {
            const StoreItemReplaced* r = static_cast<const StoreItemReplaced*>(p1);
            return "replaced " + std::to_string(r->oldEntry) + ">" + std::to_string(r->newEntry);
        });
        Listen(STORE_MSG_ITEMS_REPLACED, [](void*) { return std::string("replaced"); });
    }
    // What was heard since the last call, one message a line.
    std::string Take() {
        // Swapping with an empty string clears m_heard in the same step, so the next call starts
        // with nothing.
        std::string out;
        out.swap(m_heard);
        return out;
    }

private:
    // Both halves are needed: the subscription makes the broadcast reach the frame, and the
    // handler on harness slot 0 turns its first parameter into a line. The handler keeps `this`,
    // so the bus must stay where it was constructed.
    template <typename F>
    void Listen(uint32_t msg, F describe) {
        FrameSubscribeMsg(m_frame, msg);
        m_frames.On(0, msg, [this, describe](const FrameMsgHdr*, void* p1, void*) { m_heard += describe(p1) + "\n"; });
    }
    CFrameHarness m_frames;
    uint32_t m_frame = 0;
    std::string m_heard;
};

// A checkout answer that is zero but for its amount, so the amount alone decides what the cart
// makes of it. The float is stored as its raw bits.
NetShopCheckoutResult CheckoutOf(float amount) {
    NetShopCheckoutResult result = {};
    uint32_t word = std::bit_cast<uint32_t>(amount);
    memcpy(result.reserved + 16, &word, sizeof(word));  // the seventh word
    return result;
}

}  // namespace

// The second add finds the line already there and raises its quantity, which is announced as an
// update and not as another add. An entry without a line reads as quantity 0 and index -1, with no
// failure.
TEST(StoreShopCart, AddingTwiceIsOneLineOfTwo) {
    CartBus bus;
    CShopCart cart;
    CartAdd(&cart, 15);
    CartAdd(&cart, 15);
    EXPECT_EQ(bus.Take(), "add 15\nupdate 15=2\n");
    ASSERT_EQ(cart.m_lines.size(), 1u);
    EXPECT_EQ(CartGetQuantity(&cart, 15), 2u);
    EXPECT_EQ(CartGetQuantity(&cart, 16), 0u);
    EXPECT_EQ(CartFind(&cart, 16), -1);
}

// The maximum belongs to the entry, and the update message carries the clamped quantity: 1000
// asked for entry 15 is announced as 250. The last argument of CartGetRemaining says whether the
// cart's own units are subtracted: for 15 that gives 250 - 250 = 0 with it and 250 without, and
// for 19, whose line holds 0, it gives 26 - 0 = 26.
TEST(StoreShopCart, QuantityIsClampedToTheEntryMaximum) {
    CartBus bus;
    CShopCart cart;
    CartAdd(&cart, 15);  // at most 250
    CartAdd(&cart, 19);  // at most 26
    CartSetQuantity(&cart, 15, 1000);
    CartSetQuantity(&cart, 19, 0);
    EXPECT_EQ(bus.Take(), "add 15\nadd 19\nupdate 15=250\nupdate 19=0\n");
    EXPECT_EQ(CartGetQuantity(&cart, 15), 250u);
    ASSERT_EQ(CartFind(&cart, 19), 1);  // a line of 0 stays
    EXPECT_EQ(CartGetRemaining(&cart, 19, true), 26u);
    EXPECT_EQ(CartGetRemaining(&cart, 15, true), 0u);
    EXPECT_EQ(CartGetRemaining(&cart, 15, false), 250u);
}

// These entries have a maximum of 0, so even an empty cart refuses them with the limit status.
// Entry 27 is the counterexample that can be added.
TEST(StoreShopCart, NeverOrderedEntriesHaveNothingLeft) {
    CartBus bus;
    CShopCart cart;
    for (uint32_t entry : {20u, 24u, 26u, 30u, 84u, 86u}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(CartGetRemaining(&cart, entry, false), 0u);
        EXPECT_EQ(CartGetAddStatus(&cart, entry), CART_ADD_LIMIT);
    }
    EXPECT_EQ(CartGetAddStatus(&cart, 27), CART_ADD_OK);
}

// Fullness counts units over the whole cart, not lines. Removing a line can take others with it,
// so code that walks m_lines must not expect a removal to shorten it by exactly one.
TEST(StoreShopCart, FullCartDropsDependentsThatCanNoLongerBeOrdered) {
    CartBus bus;
    CShopCart cart;
    const uint32_t lines[][2] = {{0, 120}, {15, 10}, {17, 5}, {19, 3}};  // 138 units; 17 and 19 dependents
    for (const auto& line : lines) {
        CartAdd(&cart, line[0]);
        CartSetQuantity(&cart, line[0], line[1]);
    }
    // Entry 20 answers CART_ADD_LIMIT in an empty cart but CART_ADD_FULL here, so the full cart is
    // reported ahead of the entry's own limit.
    for (uint32_t entry : {0u, 27u, 20u}) EXPECT_EQ(CartGetAddStatus(&cart, entry), CART_ADD_FULL);
    bus.Take();
    // 128 units after the removal: 19 (listed before 17) goes; then 125, and 17 may stay.
    CartRemove(&cart, 15);
    EXPECT_EQ(bus.Take(), "remove 15\nremove 19\n");
    // Entries 0 and 17 are left with 120 + 5 = 125 units, few enough for entry 0 to be addable
    // again below.
    ASSERT_EQ(cart.m_lines.size(), 2u);
    EXPECT_EQ(cart.m_lines[0].entry->id, 0u);
    EXPECT_EQ(cart.m_lines[1].entry->id, 17u);
    EXPECT_EQ(CartGetAddStatus(&cart, 0), CART_ADD_OK);
}

// The primary edition depends on rank, not on the order of adding: 8 takes over from 31, and 14
// from 8. Entry 15 is no edition and changes nothing. Removing 8 leaves 14 in place, removing 14
// falls back to 31, and removing 31 gives 100, the value for none, although 15 is still in the
// cart.
TEST(StoreShopCart, PrimaryEditionFollowsTheGroupOrder) {
    CartBus bus;
    CShopCart cart;
    struct Step {
        bool add;
        uint32_t entry, primary;
    };
    const Step steps[] = {
        {true, 31, 31}, {true, 8, 8},   {true, 15, 8},  {true, 14, 14},
        {false, 8, 14}, {false, 14, 31}, {false, 31, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        s.add ? CartAdd(&cart, s.entry) : CartRemove(&cart, s.entry);
        EXPECT_EQ(cart.m_primaryEdition, s.primary);
    }
}

// Listeners hear a removal for each line in cart order and then one with the value -1 for the cart
// as a whole.
TEST(StoreShopCart, EmptyingAnnouncesEachLineThenTheWhole) {
    CartBus bus;
    CShopCart cart;
    // Set to something other than CART_SALE_EMPTIED, so that the change made by emptying can be
    // seen.
    cart.m_saleState = CART_SALE_CATALOG;
    CartAdd(&cart, 15);
    CartAdd(&cart, 8);
    bus.Take();
    CartEmpty(&cart);
    EXPECT_EQ(bus.Take(), "remove 15\nremove 8\nremove -1\n");
    EXPECT_TRUE(cart.m_lines.empty());
    EXPECT_EQ(cart.m_primaryEdition, STORE_ENTRY_NONE);
    EXPECT_EQ(cart.m_saleState, CART_SALE_EMPTIED);

    // After a completed purchase the sale state stays; a zero amount completes nothing.
    CShopCart bought;
    bought.m_saleState = CART_SALE_CATALOG;
    CartApplyCheckoutResult(&bought, CheckoutOf(0.0f));
    EXPECT_EQ(bought.m_purchaseCompleted, 0u);
    CartApplyCheckoutResult(&bought, CheckoutOf(19.99f));
    EXPECT_EQ(bought.m_purchaseCompleted, 1u);
    CartAdd(&bought, 8);
    CartEmpty(&bought);
    EXPECT_EQ(bought.m_saleState, CART_SALE_CATALOG);
}

// Without considering the cart, the promotion flags alone decide. With it, the upgrade flag also
// looks at which editions the cart holds and at whether the cart was emptied.
TEST(StoreShopCart, SaleRuleOverFlagsAndCart) {
    CartBus bus;
    struct SaleCase {
        const char* what;
        uint32_t flags, saleState, entry;
        std::initializer_list<uint32_t> cart;  // added in this order
        bool considerCart, onSale;
    };
    // With flag 0x4 and the cart {31, 9}, 9 is the primary and not on sale, while 31 is. With {32,
    // 9, 31}, 32 is refused although it was added first, so the order of adding does not make an
    // edition the first other one. The last row sets all 32 flag bits and entry 15 is still not on
    // sale.
    const SaleCase cases[] = {
        {"editions flag", 0x10, 3, 9, {}, true, true},
        {"no flag", 0, 3, 9, {}, false, false},
        {"upgrade flag, cart not considered", 0x4, 3, 9, {}, false, true},
        {"upgrade flag, nothing in the cart", 0x4, 3, 9, {}, true, false},
        {"upgrade flag, only the primary: every edition", 0x4, 3, 9, {9}, true, true},
        {"upgrade flag, the primary", 0x4, 3, 9, {31, 9}, true, false},
        {"upgrade flag, the first other edition", 0x4, 3, 31, {31, 9}, true, true},
        {"upgrade flag, not the first other edition", 0x4, 3, 32, {32, 9, 31}, true, false},
        {"upgrade flag, no other edition but a primary", 0x4, 3, 10, {31}, true, true},
        {"emptied: no primary", 0x4, 2, 10, {}, true, true},
        {"emptied: the primary", 0x4, 2, 10, {10}, true, true},
        {"emptied: not the primary", 0x4, 2, 11, {10}, true, false},
        {"17 with editions", 0x10, 3, 17, {}, true, true},
        {"63 without", 0x4, 3, 63, {}, true, false},
        {"19 chapter", 0x2000, 3, 19, {}, true, true},
        {"87 packs", 0x800, 3, 87, {}, false, true},
        {"53 packs missing", 0x1000, 3, 53, {}, false, false},
        {"61 bundle", 0x8, 3, 61, {}, true, true},
        {"61 chapter", 0x2000, 3, 61, {}, true, true},
        {"98 slots", 0x1000, 3, 98, {}, true, true},
        {"15 never", 0xFFFFFFFF, 3, 15, {}, true, false},
    };
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CShopCart cart;
        CartSetPromotionFlags(&cart, c.flags);
        for (uint32_t entry : c.cart) CartAdd(&cart, entry);
        // Set after the adds, so the rule sees exactly the state the row names.
        cart.m_saleState = c.saleState;
        EXPECT_EQ(CartIsOnSale(&cart, c.entry, c.considerCart), c.onSale);
    }
}

// Whether anything is remapped hangs on the first line: if it fits the region, nothing is sent.
// Otherwise a replacement is announced for each line, even 15>15 where the entry stays the same,
// and one closing message follows. The primary edition moves along with its line, from 8 to 11.
TEST(StoreShopCart, RemapMovesLinesToTheNewRegionsVariants) {
    CartBus bus;
    g_fakeStoreRegion = 2;
    CShopCart cart;
    for (uint32_t entry : {1u, 8u, 15u}) CartAdd(&cart, entry);  // region 2, region 2, everywhere
    bus.Take();
    CartRemapVariants(&cart);
    EXPECT_EQ(bus.Take(), "");  // the first line fits already

    g_fakeStoreRegion = 5;
    CartRemapVariants(&cart);
    EXPECT_EQ(bus.Take(), "replaced 1>4\nreplaced 8>11\nreplaced 15>15\nreplaced\n");
    EXPECT_EQ(cart.m_lines[0].entry->id, 4u);
    EXPECT_EQ(cart.m_lines[1].entry->id, 11u);
    EXPECT_EQ(cart.m_primaryEdition, 11u);
    // Put back because the global outlives this test and later ones would otherwise run in region
    // 5.
    g_fakeStoreRegion = 1;
}

// Changing a line requires that it exists; callers check with CartFind first. EXPECT_DEATH runs
// the statement in a child process and matches its error output against a regular expression,
// hence the escaped parentheses.
TEST(StoreShopCartDeathTest, LinesThatAreNotThereAreFatal) {
    CShopCart cart;
    EXPECT_DEATH(CartRemove(&cart, 3), "index != \\(unsigned\\)-1");
    EXPECT_DEATH(CartSetQuantity(&cart, 3, 1), "index != \\(unsigned\\)-1");
}
