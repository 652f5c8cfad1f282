/*
 * Runs the client's account and shop requests against a fake auth server and checks how they are
 * queued, answered, cancelled and failed. Each body works in a child process: it starts the client
 * towards the server's port, connects, issues requests and reads with Next what reached the
 * server. Where a reply is due, the server sends Final with the transaction id that the request
 * carried as its first value, because that id is what ties a reply to its request. WaitError then
 * gives the error of the awaited result event, and a client shutdown ends the body.
 */
#include "Game/Net/Cli/GcTrans.h"

#include <gtest/gtest.h>

#include "GcTestSupport.h"
#include "support/InChild.h"

using namespace GcTest;

namespace {

// The final reply of transaction transId.
FakeGcWriter Final(uint32_t transId, uint32_t error) { return FakeGcWriter(3).U32(transId).U32(error); }

// Both requests are made before any reply exists, so the second has to be held back by the client
// itself. Transaction ids are compared relative to each other: the second request must carry the
// first one's id plus 1, whatever number the first got.
TEST(GcTrans, TransactionsRunOneAfterTheOther) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        NetGameClientAccountResendEmail();
        NetGameClientAccountResetPass(u"someone");
        FakeGcMessage first = Next(&auth);
        ASSERT_EQ(first.id, 23u);
        Frame();
        EXPECT_TRUE(auth.IsQuiet());  // the second waits for the first's reply
        ASSERT_TRUE(auth.Send(Final(first.values[0], 0)));
        EXPECT_EQ(WaitError(NET_RESULT_RESEND_EMAIL), 0u);
        FakeGcMessage second = Next(&auth);
        ASSERT_EQ(second.id, 24u);
        EXPECT_EQ(second.values[0], first.values[0] + 1);
        EXPECT_EQ(second.texts[0], u"someone");
        ASSERT_TRUE(auth.Send(Final(second.values[0], 0)));
        EXPECT_EQ(WaitError(NET_RESULT_RESET_PASS), 0u);
        NetGameClientShutdown();
    });
}

// The cancel answers the caller at once with NET_ERROR_CANCELLED, but the server knows nothing of
// it and can still reply. The late reply goes out before the valid one on the same connection, so
// it has been passed over by the time the password result arrives. The count of one then proves
// that the cancelled request got no second result.
TEST(GcTrans, AReplyAfterTheCancelIsIgnored) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        NetGameClientAccountResendEmail();
        FakeGcMessage cancelled = Next(&auth);
        ASSERT_EQ(cancelled.id, 23u);
        NetGameClientCancel(3);
        EXPECT_EQ(WaitError(NET_RESULT_RESEND_EMAIL), NET_ERROR_CANCELLED);
        NetGameClientAccountResetPass(u"someone");
        FakeGcMessage next = Next(&auth);
        ASSERT_EQ(next.id, 24u);
        ASSERT_TRUE(auth.Send(Final(cancelled.values[0], 0)));  // late
        ASSERT_TRUE(auth.Send(Final(next.values[0], 0)));
        EXPECT_EQ(WaitError(NET_RESULT_RESET_PASS), 0u);
        EXPECT_EQ(FakeAppDelivered(NET_RESULT_RESEND_EMAIL).size(), 1u);
        NetGameClientShutdown();
    });
}

// The two ways a connection is lost under a waiting transaction; both must end it with the same
// error.
struct LossCase {
    const char* name;
    bool garbage;  // the server sends what the client cannot parse, else it closes
};
constexpr LossCase LOSS_CASES[] = {{"closed by the server", false}, {"a reply that does not parse", true}};

// After either loss the client must report that it is not playing and post GC_APP_CLOSE. The
// second Connect is needed because the old link cannot carry the next request, which makes the
// client open a new one.
TEST(GcTrans, AWaitingTransactionWhoseConnectionIsReplacedEndsWithConnectionLost) {
    for (const LossCase& c : LOSS_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_IN_CHILD({
            Archive archive;
            FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
            Start(auth, auth.Port(), 1);
            Connect(&auth);
            NetGameClientAccountResendEmail();
            ASSERT_EQ(Next(&auth).id, 23u);
            if (c.garbage) ASSERT_TRUE(auth.Send(FakeGcWriter(99).U32(0)));
            else auth.Close();
            EXPECT_EQ(WaitError(NET_RESULT_RESEND_EMAIL), NET_ERROR_CONNECTION_LOST);
            EXPECT_EQ(NetGameClientIsPlaying(), 0u);
            ASSERT_TRUE(FakeAppWaitFor(GC_APP_CLOSE));  // the old link is gone
            // The next request goes out on a new connection.
            NetGameClientAccountResetPass(u"someone");
            Connect(&auth);
            FakeGcMessage next = Next(&auth);
            ASSERT_EQ(next.id, 24u);
            ASSERT_TRUE(auth.Send(Final(next.values[0], 0)));
            EXPECT_EQ(WaitError(NET_RESULT_RESET_PASS), 0u);
            NetGameClientShutdown();
        });
    }
}

// The server sends 129 items, one more than fit, and no final reply, so the result can only come
// from the overflow itself. It still delivers the first 128 items: the last of them, at index 127,
// has the value 1000 + 127 = 1127.
TEST(GcTrans, TheCatalogHoldsAtMost128Items) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        NetGameClientShopGetCatalog();
        FakeGcMessage request = Next(&auth);
        ASSERT_EQ(request.id, 39u);
        uint32_t transId = request.values[0];
        for (uint32_t item = 0; item < 129; ++item) {
            // Word w of an item is item + w, which makes the layout visible in the result:
            // itemWords is indexed by word first and item second, so [0][5] holds 5 and [3][5]
            // holds 5 + 3 = 8.
            std::string words = Le32(item) + Le32(item + 1) + Le32(item + 2) + Le32(item + 3);
            ASSERT_TRUE(auth.Send(FakeGcWriter(35).U32(transId).U32(1000 + item).Bytes(words)));
        }
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_SHOP_CATALOG, &result));
        ASSERT_EQ(result.payload.size(), sizeof(NetShopCatalog));
        NetShopCatalog catalog;
        memcpy(&catalog, result.payload.data(), sizeof(catalog));
        EXPECT_EQ(catalog.error, NET_ERROR_CATALOG_FULL);
        EXPECT_EQ(catalog.count, 128u);
        EXPECT_EQ(catalog.values[127], 1127u);
        EXPECT_EQ(catalog.itemWords[0][5], 5u);
        EXPECT_EQ(catalog.itemWords[3][5], 8u);
        NetGameClientShutdown();
    });
}

// Without Steam there is no account to charge: the checkout ends with its own error and sends
// nothing, and the next request goes out as usual.
TEST(GcTrans, ACheckoutWithoutAPlatformAccountEndsUnsent) {
    // The result arrives without any reply from the server. Messages reach the server in order, so
    // finding the end's 45 first proves that no checkout went out before it.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        const uint32_t items[1] = {20}, quantities[1] = {1};
        NetGameClientShopCheckout(1, items, quantities, 0);
        EXPECT_EQ(WaitError(NET_RESULT_SHOP_CHECKOUT), NET_ERROR_NO_PLATFORM_ACCOUNT);
        EXPECT_EQ(LogCount(u"NetGameClientShopCheckout: no platform account id; checkout not sent"), 1u);
        NetGameClientShopEnd();
        FakeGcMessage next = Next(&auth);
        EXPECT_EQ(next.id, 45u);  // the end, not a checkout
        NetGameClientShutdown();
    });
}

}  // namespace
