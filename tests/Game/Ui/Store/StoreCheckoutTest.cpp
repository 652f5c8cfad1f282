/*
 * Drives a StoreRig from a filled cart to the checkout page, presses the buy button and then feeds
 * in the server's answer by hand. What the store did is read from the rig's call log, from which
 * child frames exist or are shown, and from the cart's contents. The log has to be drained with
 * Calls() before the step under test, otherwise calls of earlier steps end up in the comparison.
 */
#include "Game/Ui/Store/StorePages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "StoreFrameRig.h"
#include "support/FrameHarnessText.h"

// The purchase through the checkout page on the real store: the request in cart order, the
// answers (success, refusal, one the page cannot show, a transaction still running) and the
// 600 s wait on the frame clock.

namespace {

constexpr uint32_t OTHER = 19;  // an upgrade offered in region 1

// Up to the checkout page with the cart's lines, ready to buy.
void ToCheckout(StoreRig& rig, std::initializer_list<std::pair<uint32_t, uint32_t>> lines) {
    rig.Open();
    // The quantity is set after the add, because it replaces the quantity of a line that must
    // already be there. Lines go in as listed, which fixes the order the request test expects.
    for (const auto& [entry, quantity] : lines) {
        CartAdd(rig.Cart(), entry);
        CartSetQuantity(rig.Cart(), entry, quantity);
    }
    rig.Notify(STORE_CHILD_NAV_BAR, 85);
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(rig.Shown(STORE_CHILD_CHECKOUT));
    // Drops the calls made on the way here, so that the next Calls() starts with the purchase.
    rig.Calls();
}

void Buy(StoreRig& rig) { rig.Notify(STORE_CHILD_CHECKOUT_NEXT, 7); }

NetShopCheckoutResult Result(uint32_t error, uint32_t currency, uint32_t order) {
    NetShopCheckoutResult result = CheckoutResult(error, currency);
    // The order number lies inside the reserved bytes, so it is copied in as raw bytes rather than
    // through a typed pointer.
    memcpy(result.reserved + 4, &order, sizeof(order));  // word 3
    return result;
}

std::string PageBox(const StoreRig& rig, uint32_t code) {
    return "ErrorShow(" + std::to_string(rig.Child(STORE_CHILD_CHECKOUT)) + ",6,61," + std::to_string(code) + ")\n";
}

}  // namespace

TEST(StoreCheckout, TheRequestKeepsTheCartsOrder) {
    StoreRig rig;
    // Entry 19 has product code 3, so three units of it must come out as "3x3", ahead of the ENTRY
    // line because it was added first.
    ToCheckout(rig, {{OTHER, 3}, {ENTRY, 1}});
    Buy(rig);
    EXPECT_EQ(rig.Calls(), "Click\nShopCheckout 2 " + std::to_string(StoreGetProductCode(OTHER)) + "x3 " +
                               std::to_string(StoreGetProductCode(ENTRY)) + "x1\n");
}

TEST(StoreCheckout, AnEmptyCartAsksForNothing) {
    StoreRig rig;
    ToCheckout(rig, {{ENTRY, 1}});
    StoreCheckoutRequest request;
    // Filled with a non-zero pattern so that a count of 0 can only come from the page's answer,
    // not from memory that happened to be clear.
    memset(&request, 0xAB, sizeof(request));
    CartEmpty(rig.Cart());  // taken back to the start page; the page stays
    FrameSendMsg(rig.Child(STORE_CHILD_CHECKOUT), STORE_CHECKOUT_MSG_GET, nullptr, &request);
    EXPECT_EQ(request.count, 0u);
}

TEST(StoreCheckout, SuccessShowsTheOrderAndEmptiesNothingByItself) {
    StoreRig rig;
    ToCheckout(rig, {{ENTRY, 2}});
    Buy(rig);
    rig.Checkout(Result(0, 1, 4711));
    ASSERT_TRUE(rig.Shown(STORE_CHILD_CONFIRM));
    Array<char16_t> text;
    CtlTextGetCodedText(FrameGetChild(rig.Child(STORE_CHILD_CONFIRM), STORE_CONFIRM_CHILD_TEXT), &text);
    EXPECT_EQ(FrameTestReadableText(text.Ptr()), "34894{\"4711\"}");
    // The cart still holds both units while the confirmation is up; only the continue button's
    // notification empties it and leads back to the start page.
    EXPECT_EQ(CartGetQuantity(rig.Cart(), ENTRY), 2u);
    FrameNotifyParent(FrameGetChild(rig.Child(STORE_CHILD_CONFIRM), STORE_CONFIRM_CHILD_CONTINUE), 7, nullptr, nullptr);
    EXPECT_TRUE(rig.Cart()->m_lines.empty());
    EXPECT_TRUE(rig.Shown(STORE_CHILD_START_PAGE));
    // The answer ended the wait: no time-out later.
    IFrame::FrameTimersAdvance(601.0f);
    EXPECT_FALSE(rig.Child(STORE_CHILD_TIME_OUT));
}

TEST(StoreCheckout, ARefusalOrAnUnreadableResultShowsBothBoxesAndKeepsTheCart) {
    struct RefusalCase {
        const char* name;
        uint32_t error, currency, shown;
    };
    // The second case reports no error, yet currency 4 is out of range, so the code shown is 9999
    // instead of the result's own 0.
    const RefusalCase cases[] = {
        {"refused", 7, 1, 7},
        {"a currency past the table", 0, 4, 9999},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        ToCheckout(rig, {{ENTRY, 1}});
        Buy(rig);
        rig.Calls();
        rig.Checkout(Result(c.error, c.currency, 1));
        // The order is checked too: the store's own box comes first, then the one raised on the
        // checkout page, both with the same code.
        EXPECT_EQ(rig.Calls(), rig.Box(STORE_CHILD_ERROR_CHECKOUT, 59, c.shown) + PageBox(rig, c.shown));
        EXPECT_TRUE(rig.Shown(STORE_CHILD_CHECKOUT));
        EXPECT_EQ(CartGetQuantity(rig.Cart(), ENTRY), 1u);
        EXPECT_EQ(rig.Cart()->m_purchaseCompleted, 0u);
    }
}

TEST(StoreCheckout, ATransactionInProgressWaitsSilentlyUntilTheTimeOut) {
    StoreRig rig;
    ToCheckout(rig, {{ENTRY, 1}});
    Buy(rig);
    rig.Calls();
    // Error 34 is the answer for a transaction still running: no box appears and the wait frame
    // stays.
    rig.Checkout(Result(34, 1, 0));
    EXPECT_EQ(rig.Calls(), "");
    EXPECT_TRUE(rig.Child(STORE_CHILD_CHECKOUT_WAIT));
    // 599 s and then 1 s more put the limit at exactly 600 s, counted without a restart when the
    // answer with error 34 came in.
    IFrame::FrameTimersAdvance(599.0f);
    EXPECT_FALSE(rig.Child(STORE_CHILD_TIME_OUT));
    IFrame::FrameTimersAdvance(1.0f);
    ASSERT_TRUE(rig.Child(STORE_CHILD_TIME_OUT));
    // The box can be answered: the store no longer waits.
    EXPECT_TRUE(FrameIsEnabled(rig.store));
    EXPECT_FALSE(rig.Child(STORE_CHILD_CHECKOUT_WAIT));
    // Answering the time-out box closes the whole store, not just the box.
    rig.Notify(STORE_CHILD_TIME_OUT, 11);
    EXPECT_TRUE(rig.closed);
}
