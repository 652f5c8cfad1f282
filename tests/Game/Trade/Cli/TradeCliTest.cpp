// The trade client through the trade protocol's handlers and its requests.
#include "Game/Trade/Cli/TradeCli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeSocialNeighbours.h"

namespace {

using Calls = std::vector<std::string>;

// Each test runs the client against a fake connection: Receive feeds a server message to the
// registered handlers, Sent hands back what the client sent, and the call log records the notes it
// raised. The client's state sits in a property slot, so every test starts with a fresh one.
class TradeCliTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static local registers the message table once per process, even if the suite is set
        // up again; the comma expression gives the call a bool to initialise it with.
        static bool registered = (GameMsgRegister(TradeCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        // The context must be current before the slot is filled, because PropSetSlot takes no
        // context of its own.
        PropContextSet(m_context);
        PropSetSlot(PROP_SLOT_TRADE, TradeCliCreate());
        g_fakeSocial.gameConn = m_conn.Conn();
        // Gives how many payload words the log prints for a note. With 2, 0x10000165 logs as
        // "Note(0x10000165,1,3735928559)"; an id without an entry, such as 0x1000016b, logs its id
        // alone.
        g_fakeSocial.noteWords = {{0x10000165, 2}, {0x10000104, 1}, {0x10000105, 1}, {0x10000169, 1}};
        CallLogTake();
    }
    void TearDown() override {
        // The state is fetched through the slot, so it has to be destroyed before the slot is
        // cleared and the context goes.
        TradeCliDestroy((TradeCliContext*)PropGetSlot(PROP_SLOT_TRADE));
        PropSetSlot(PROP_SLOT_TRADE, nullptr);
        // The fake is global and points at this fixture's connection, so the pointer must not
        // outlive the test.
        g_fakeSocial = {};
        PropContextDestroy(m_context);
    }
    // The ids the client sent since the last call.
    std::vector<uint32_t> SentIds() {
        std::vector<uint32_t> ids;
        for (const FakeGameMessage& message : m_conn.Sent()) ids.push_back(message.id);
        return ids;
    }
    void Open() {
        // Message 0x5 opens the trade without an answer, unlike 0x0, so tests that check the sent
        // messages start from none. The note it raises is dropped for the same reason.
        ASSERT_TRUE(m_conn.Receive(0x5, {9u}));
        CallLogTake();
    }
    // The own offer's pairs as "item:quantity".
    static std::vector<std::string> OwnPairs() {
        uint32_t amount, count;
        const TradeCliPair* pairs;
        TradeCliGetOwnOffer(&amount, &count, &pairs);
        std::vector<std::string> out;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(std::to_string(pairs[i].itemId) + ":" + std::to_string(pairs[i].quantity));
        return out;
    }

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    FakeGameConn m_conn;
};

TEST_F(TradeCliTest, TheServersOpenRequestIsEchoedAtOnce) {
    ASSERT_TRUE(m_conn.Receive(0x0, {0xdeadbeefu}));
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x0u);
    EXPECT_EQ(sent[0].U32(0), 0xdeadbeefu);
    // The note's first word tells the two opening messages apart, 1 for 0x0 and 0 for 0x5; the
    // second is the message's own word, 0xdeadbeef in decimal.
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x10000165,1,3735928559)"});
    EXPECT_TRUE(TradeCliIsOpen());
    // The other opening message answers nothing.
    ASSERT_TRUE(m_conn.Receive(0x5, {4u}));
    EXPECT_TRUE(m_conn.Sent().empty());
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x10000165,0,4)"});
}

TEST_F(TradeCliTest, OneRequestAtATime) {
    Open();
    EXPECT_EQ(TradeCliOfferItem(11, 2), 1u);
    EXPECT_TRUE(TradeCliIsBusy());
    // While the offer of item 11 is unanswered, further requests return 0 and send nothing, which
    // is why one message is found below.
    EXPECT_EQ(TradeCliOfferItem(12, 1), 0u);
    EXPECT_EQ(TradeCliSetAmount(100), 0u);
    EXPECT_EQ(TradeCliSubmit(), 0u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x2u);
    EXPECT_EQ(sent[0].U32(0), 11u);
    EXPECT_EQ(sent[0].U32(1), 2u);
    // Status 0 confirms the pending request: the item's note comes first, then 0x1000016b, and the
    // client is free for the next request.
    ASSERT_TRUE(m_conn.Receive(0x1, {0u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000104,11)", "Note(0x1000016b)"}));
    EXPECT_FALSE(TradeCliIsBusy());
    EXPECT_EQ(OwnPairs(), std::vector<std::string>{"11:2"});
}

TEST_F(TradeCliTest, PreconditionsRefuseWithoutSending) {
    Open();
    // These refusals must leave the busy flag alone, or the SetAmount below would be refused as
    // well.
    EXPECT_EQ(TradeCliAccept(), 0u);       // before a submit
    EXPECT_EQ(TradeCliWithdraw(), 0u);     // before an amount
    EXPECT_EQ(TradeCliRemoveItem(5), 0u);  // not offered
    EXPECT_TRUE(SentIds().empty());
    EXPECT_FALSE(TradeCliIsBusy());
    EXPECT_EQ(TradeCliSetAmount(70), 1u);
    // The confirmation ends the pending state, so the refusal of 80 comes from the amount already
    // being set and not from a request in flight.
    ASSERT_TRUE(m_conn.Receive(0x1, {0u}));
    EXPECT_EQ(TradeCliSetAmount(80), 0u);  // set already
    EXPECT_EQ(TradeCliWithdraw(), 1u);
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{0x3, 0x6}));
}

TEST_F(TradeCliTest, RemovingAnItemTakesItsPairAndKeepsTheOrder) {
    Open();
    for (uint32_t item : {1u, 2u, 3u}) {
        // Quantities 10, 20 and 30 differ so that a pair mixed up with its neighbour would show.
        // The status after each offer is needed because a second one is refused while the first is
        // pending.
        ASSERT_EQ(TradeCliOfferItem(item, item * 10), 1u);
        ASSERT_TRUE(m_conn.Receive(0x1, {0u}));
    }
    // The caller passes just the item id; the client looks up the quantity, 20 for item 2, and
    // sends it as the second word.
    ASSERT_EQ(TradeCliRemoveItem(2), 1u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.back().id, 0x5u);
    EXPECT_EQ(sent.back().U32(1), 20u);  // its quantity from the offer
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x1, {0u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000105,2)", "Note(0x1000016b)"}));
    EXPECT_EQ(OwnPairs(), (std::vector<std::string>{"1:10", "3:30"}));
}

TEST_F(TradeCliTest, ARefusedSubmitClearsItsFlag) {
    Open();
    ASSERT_EQ(TradeCliSubmit(), 1u);
    ASSERT_TRUE(m_conn.Receive(0x1, {1u}));
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x1000016a)"});
    // Accept needs a submit first, so its 0 is how the cleared flag shows from outside.
    EXPECT_EQ(TradeCliAccept(), 0u);
}

TEST_F(TradeCliTest, StatusWhileNoTradeIsOpenChangesNothing) {
    g_fakeSocial.gameConn = nullptr;
    ASSERT_EQ(TradeCliSubmit(), 1u);  // no connection: still pending
    // All four statuses are taken as valid messages, yet none raises a note or settles the pending
    // submit.
    for (uint32_t status : {0u, 1u, 2u, 3u}) ASSERT_TRUE(m_conn.Receive(0x1, {status}));
    EXPECT_TRUE(TradeCliIsBusy());
    EXPECT_EQ(CallLogTake(), Calls{});
}

TEST_F(TradeCliTest, TheTradeEndsByStatusOrCancel) {
    // Both endings run on the same client, so the second turn also shows that a finished trade can
    // be opened again.
    for (uint32_t end : {0u, 1u}) {
        SCOPED_TRACE(end);
        Open();
        ASSERT_EQ(TradeCliOfferItem(7, 1), 1u);
        ASSERT_TRUE(m_conn.Receive(0x1, {0u}));
        ASSERT_TRUE(m_conn.Receive(0x4, {8u, 3u}));
        // The submit is left unanswered on purpose: the ending has to clear a pending request
        // along with both offers.
        ASSERT_EQ(TradeCliSubmit(), 1u);
        CallLogTake();
        if (end == 0) {
            // Either ending first notes the own item 7 with 0x10000105, the note a removal raises,
            // and then its own closing note: 0x10000162 for status 2, 0x10000164 for message 0x9.
            ASSERT_TRUE(m_conn.Receive(0x1, {2u}));
            EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000105,7)", "Note(0x10000162)"}));
        } else {
            ASSERT_TRUE(m_conn.Receive(0x9, {}));
            EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000105,7)", "Note(0x10000164)"}));
        }
        EXPECT_FALSE(TradeCliIsOpen());
        EXPECT_FALSE(TradeCliIsBusy());
        EXPECT_TRUE(OwnPairs().empty());
        uint32_t amount, count;
        const TradeCliPair* pairs;
        TradeCliGetPartnerOffer(&amount, &count, &pairs);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(TradeCliCanTrade(), 1u);  // nothing open: nothing to send
        // Just the offer and the submit went out, so neither the ending nor TradeCliCanTrade sent
        // anything. Reading the ids also empties the list for the next turn.
        EXPECT_TRUE(SentIds() == std::vector<uint32_t>({0x2, 0x7}));
    }
}

TEST_F(TradeCliTest, PartnerOfferAndCount) {
    Open();
    ASSERT_TRUE(m_conn.Receive(0x3, {500u}));
    ASSERT_TRUE(m_conn.Receive(0x4, {8u, 3u}));
    // The first word is the status and the second the count, which the note carries as its one
    // word.
    ASSERT_TRUE(m_conn.Receive(0x2, {0u, 6u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000163)", "Note(0x10000169,6)"}));
    uint32_t amount, count;
    const TradeCliPair* pairs;
    TradeCliGetPartnerOffer(&amount, &count, &pairs);
    EXPECT_EQ(amount, 500u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(pairs[0].itemId, 8u);
    ASSERT_TRUE(m_conn.Receive(0x8, {}));
    // The offer is read again after 0x8, since the earlier count and pointer describe the list
    // before it was emptied.
    TradeCliGetPartnerOffer(&amount, &count, &pairs);
    EXPECT_EQ(count, 0u);
    // A count message with another status is no message the client knows: the connection fails.
    EXPECT_FALSE(m_conn.Receive(0x2, {1u, 6u}));
}

TEST_F(TradeCliTest, PartnerName) {
    EXPECT_FALSE(TradeCliIsPartner(u"Ann"));
    TradeCliSetPartnerName(u"Ann");
    EXPECT_TRUE(TradeCliIsPartner(u"Ann"));
    // Names are compared with regard to case.
    EXPECT_FALSE(TradeCliIsPartner(u"ann"));
    // A null name clears the stored one, after which "Ann" no longer matches.
    TradeCliSetPartnerName(nullptr);
    EXPECT_FALSE(TradeCliIsPartner(u"Ann"));
}

}  // namespace
