/*
 * Sends two sale costs in turn to one panel and reads the outcome back from its child frames. The
 * price text of a row is the child with the row's own number; the row's second frame sits
 * STORE_CART_TOTALS_ROWS higher and must be shown or hidden with it. Reusing the panel for the
 * second cost proves that rows switch in both directions.
 */
#include "Game/Ui/Store/StoreCartTotals.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"

// The cart totals panel: each amount of a sale cost to its row's price, the optional rows
// shown only with an amount.

namespace {

std::string PriceOf(uint32_t panel, uint32_t row) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(panel, row), &coded);
    // An empty array gives "" so that its pointer is not handed to the text reader.
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

}  // namespace

TEST(StoreCartTotals, AmountsGoToTheirRowsAndOptionalRowsHideAtZero) {
    CFrameHarness frames;
    uint32_t panel = FrameCreate(1, 0, 2, StoreCartTotalsProc, nullptr, nullptr);
    StoreSaleCost cost = {{0, 0}, 2, 0, {10.0f, 0.0f, 2.5f, 0.0f, 12.5f}};  // rows 2, 1, 0, 3, 4
    FrameSendMsg(panel, STORE_CART_TOTALS_MSG_SET, &cost, nullptr);
    // Currency 2 prints through text 34889 with a decimal comma. The first amount, 10, belongs to
    // row 2 and the third, 2.5, to row 0.
    EXPECT_EQ(PriceOf(panel, 2), "34889{\"10,00\"}");
    EXPECT_EQ(PriceOf(panel, 0), "34889{\"2,50\"}");
    EXPECT_EQ(PriceOf(panel, 4), "34889{\"12,50\"}");
    const bool shown[STORE_CART_TOTALS_ROWS] = {true, false, true, false, true};
    for (uint32_t row = 0; row < STORE_CART_TOTALS_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(FrameIsShown(FrameGetChild(panel, row)), shown[row]);
        EXPECT_EQ(FrameIsShown(FrameGetChild(panel, row + STORE_CART_TOTALS_ROWS)), shown[row]);
    }

    // Row 1 was hidden and must come back with 3; row 0 was shown and must now hide. Currency 1
    // changes the price text to 33142 with a point.
    StoreSaleCost later = {{0, 0}, 1, 0, {0.0f, 3.0f, 0.0f, 1.0f, 0.0f}};
    FrameSendMsg(panel, STORE_CART_TOTALS_MSG_SET, &later, nullptr);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 1)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 3)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, 0)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 2)));  // always shown, at 0
    EXPECT_EQ(PriceOf(panel, 1), "33142{\"3.00\"}");
}
