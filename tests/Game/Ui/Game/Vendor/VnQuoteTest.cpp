#include "Game/Ui/Game/Vendor/VnQuote.h"

#include <gtest/gtest.h>

#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "support/CallLog.h"
#include "support/fakes/FakeVnReads.h"

// The quote protocol as event sequences over the logged requests, and the sell page's price
// requests in batches.

namespace {

class VnQuoteTest : public testing::Test {
protected:
    void SetUp() override { CallLogTake(); }
    void TearDown() override { CallLogTake(); }
    static std::string Sent() { return CallLogText(CallLogTake()); }
};

}  // namespace

TEST_F(VnQuoteTest, BuyRequestQuoteBuy) {
    CVnQuote q(CHAR_TRANSACTION_TRADE_BUY);
    EXPECT_FALSE(q.Request(5));  // still being created
    q.Created();
    ASSERT_TRUE(q.Request(5));
    EXPECT_EQ(Sent(), "QuoteRequest(12,0,give:[],want:[5])\n");
    EXPECT_FALSE(q.Request(6));        // one at a time
    EXPECT_FALSE(q.TakeQuote(6, 10));  // a quote for another item is ignored
    EXPECT_EQ(q.GetState(), CVnQuote::REQUESTING);
    ASSERT_TRUE(q.TakeQuote(5, 700));
    ASSERT_TRUE(q.Trade());
    EXPECT_EQ(Sent(), "Transaction(12,gold:700,give:[],gold:0,recv:[5])\n");
    EXPECT_FALSE(q.Trade());
    q.Traded();
    EXPECT_EQ(q.GetState(), CVnQuote::IDLE);
    EXPECT_EQ(Sent(), "");  // a finished trade leaves nothing to cancel
}

TEST_F(VnQuoteTest, SellTradesTheGivenItem) {
    CVnQuote q(CHAR_TRANSACTION_TRADE_SELL);
    q.Created();
    q.Request(8);
    q.TakeQuote(8, 40);
    q.Trade();
    EXPECT_EQ(Sent(), "QuoteRequest(13,0,give:[8],want:[])\nTransaction(13,gold:0,give:[8],gold:40,recv:[])\n");
}

// A tab change or a close cancels a held or awaited quote, and only those.
TEST_F(VnQuoteTest, ResetAndCloseCancel) {
    {
        CVnQuote q(CHAR_TRANSACTION_TRADE_BUY);
        q.Created();
        q.Reset();
        EXPECT_EQ(Sent(), "");
        q.Request(5);
        q.TakeQuote(5, 1);
        CallLogTake();
        q.Reset();  // the tab changed
        EXPECT_EQ(Sent(), "QuoteCancel(12)\n");
        EXPECT_EQ(q.Item(), 0u);
        q.Request(5);
        CallLogTake();
    }
    EXPECT_EQ(Sent(), "QuoteCancel(12)\n");  // closed while awaiting
    {
        CVnQuote q(CHAR_TRANSACTION_TRADE_SELL);
        q.Created();
        q.Request(5);
        q.TakeQuote(5, 1);
        q.Trade();
        CallLogTake();
    }
    EXPECT_EQ(Sent(), "");  // closed while trading: the trade is the server's now
}

TEST_F(VnQuoteTest, PriceRequestsGoInSixteensNewestFirst) {
    CVnPriceRequests r;
    for (uint32_t id = 1; id <= 21; ++id) r.Add(id);
    r.Drop(21);  // left the bags before the requests went
    r.SendAll(CHAR_TRANSACTION_TRADE_SELL);
    EXPECT_EQ(Sent(),
              "QuoteRequest(13,1,give:[20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5],want:[])\n"
              "QuoteRequest(13,1,give:[4,3,2,1],want:[])\n");
    EXPECT_EQ(r.Count(), 0u);
    r.SendAll(CHAR_TRANSACTION_TRADE_SELL);
    EXPECT_EQ(Sent(), "");
}

TEST_F(VnQuoteTest, ABatchSizeOfZeroIsOne) {
    EXPECT_EQ(VnTradeBatchSize(0), 1u);
    EXPECT_EQ(VnTradeBatchSize(250), 250u);
}
