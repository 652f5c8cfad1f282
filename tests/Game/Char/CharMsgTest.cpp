#include "Game/Char/CharMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeCharCliRecv.h"
#include "support/fakes/FakeCharNeighbours.h"

// The character protocol's stubs against the recording character client, and its senders
// decoded by the fake's own decoder: each message's fields, read by the real parser from the
// wire, reach the handler reshaped as the protocol says, and each sender's message arrives
// with its cuts.

namespace {

class CharMsgTest : public testing::Test {
protected:
    // Once per process: both suites of the binary share the channel.
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(CharMsgGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        g_fakeCharCliRecv = {};
        g_fakeCharNeighbours = {};
        CallLogTake();
    }
};

std::string Words(const std::vector<uint32_t>& words) {
    std::string out = "[";
    for (size_t i = 0; i < words.size(); ++i) out += (i ? " " : "") + std::to_string(words[i]);
    return out + "]";
}

// The 39-word rows 0x78 makes of its items {u16, u8, u32, u32, u8}.
std::string Rows78(const std::vector<std::vector<uint32_t>>& items) {
    std::vector<uint32_t> words;
    for (const std::vector<uint32_t>& item : items) {
        std::vector<uint32_t> row(CHAR_MSG_78_RECORD_WORDS, 0);
        row[0] = item[0];
        row[2] = 20;
        row[3] = item[1];
        row[5] = item[2];
        row[6] = item[3];
        row[17] = item[4] ? 2 : 0;
        words.insert(words.end(), row.begin(), row.end());
    }
    return Words(words);
}

std::string Appearance59(uint32_t packed, uint32_t byteValue, uint32_t fifth) {
    return Words({0, 0, 0, packed, fifth, CharDataAppearanceUnpack(3, packed), byteValue, 0});
}

struct StubCase {
    uint32_t id;
    FakeGameFields fields;
    std::string call;
};

const StubCase STUBS[] = {
    // Three lists in one: the seventh element belongs to none; fewer than three leave all empty.
    {0x3a, {5u, FakeGameWords({1, 2, 3, 4, 5, 6, 7})}, "CharCliRecv3A(5,2,[1 2],[3 4],[5 6])"},
    {0x3a, {5u, FakeGameWords({1, 2})}, "CharCliRecv3A(5,0,[],[],[])"},
    // Packed signed halves.
    {0x92, {0xFFFF0001u, 9u}, "CharCliRecv92([1 -1],9)"},
    {0x91, {3u, 4u, FakeGameWords({0x8000FFFF, 0x00020001})}, "CharCliRecv91(3,4,2,[-1 -32768 1 2])"},
    // Items become 39-word rows.
    {0x78, {7u, FakeGameItems({})}, "CharCliRecv78(7,0,[])"},
    {0x78,
     {7u, FakeGameItems({{1u, 2u, 3u, 4u, 1u}, {0xFFFFu, 0xFFu, 5u, 6u, 0u}})},
     "CharCliRecv78(7,2," + Rows78({{1, 2, 3, 4, 1}, {0xFFFF, 0xFF, 5, 6, 0}}) + ")"},
    {0xe0, {1u, FakeGameWords({8})}, "CharCliRecvE0(0,1,[8])"},
    {0xe0, {2u, FakeGameWords({8})}, "CharCliRecvE0(1,1,[8])"},
    {0xe0, {3u, FakeGameWords({})}, "CharCliRecvE0(0,0,[])"},
    // Shared handlers get what their ids carry alike.
    {0x84, {FakeGameWords({7, 8})}, "CharCliRecv84(2,[7 8])"},
    {0xd7, {FakeGameWords({7, 8})}, "CharCliRecv84(2,[7 8])"},
    {0xd8, {FakeGameWords({1, 2, 3})}, "CharCliRecvD8(3,[1 2 3])"},
    {0xf9, {FakeGameWords({1, 2, 3})}, "CharCliRecvD8(3,[1 2 3])"},
    {0xe2, {6u, 0xFFFFu, 9u}, "CharCliRecvE2(6,65535,9)"},
    {0xe3, {6u, 0xFFFFu, 9u}, "CharCliRecvE2(6,65535,9)"},
    // The shorter of two messages passes 0 for the agent it lacks.
    {0x9f, {41u, 3u, 200u}, "CharCliRecv9F(41,3,0,200)"},
    {0xa0, {41u, 3u, 4u, 200u}, "CharCliRecv9F(41,3,4,200)"},
    {0xa2, {33u, 3u, 0.5f}, "CharCliRecvA2(33,3,0,0.5)"},
    // A position field with the plane that follows it.
    {0x47, {1.5f, -2.0f, 3.0f, 4.0f, 7u}, "CharCliRecv47(1.5,-2,{3,4,7,0})"},
    {0xa8, {10.0f, 20.0f, 2u, 99u}, "CharCliRecvA8({10,20,2,0},99)"},
    {0xa4, {5u, 1.0f, 2.0f, 3u, 0.25f, 6u, 7u, 8u}, "CharCliRecvA4(5,{1,2,3,0},0.25,6,7,8)"},
    // Element counts become byte counts where the handler takes bytes.
    {0x4b, {FakeGameWords({1, 2, 3})}, "CharCliRecv4B(12,[1 2 3])"},
    // Records built of fields; texts; the appearance slot of 0x59.
    {0x56, {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, u"abc"}, "CharCliRecv56(1,[2 3 4 5 6 7 0 8],abc)"},
    {0x59,
     {1u, 2u, 0x12345678u, 0xABu, 5u, 6u, u"Name"},
     "CharCliRecv59(1,2," + Appearance59(0x12345678u, 0xAB, 5) + ",Name)"},
    {0x7e, {9u, u"notice", 1u, 2u}, "CharCliRecv7E(9,notice,1,2)"},
    {0x73,
     {1u, 2u, 3u, 4u, 5u, 6u, FakeGameWords({7, 8}), 9u, 10u},
     "CharCliRecv73(1,2,3,4,5,6,2,[7 8],9,10,0,[0 0 0 0 0],[0 0 0 0 0],null)"},
    {0x74,
     {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, u"Hero"},
     "CharCliRecv73(1,2,3,4,5,6,0,null,7,8,9,[10 11 12 13 14],[15 16 17 18 19],Hero)"},
    {0x5f, {4u, 2u, u"ab"}, "CharCliRecv5F(4,ab,2)"},
    {0xab, {}, "CharCliRecvAB()"},
};

TEST_F(CharMsgTest, EachStubReshapesItsFieldsForItsHandler) {
    for (const StubCase& c : STUBS) {
        SCOPED_TRACE(c.call);
        FakeGameConn conn;
        EXPECT_TRUE(conn.Receive(c.id, c.fields));
        EXPECT_EQ(CallLogTake(), std::vector<std::string>{c.call});
    }
}

TEST_F(CharMsgTest, AMessageTheClientRefusesFailsTheConnection) {
    FakeGameConn conn;
    g_fakeCharCliRecv.answer = false;
    EXPECT_FALSE(conn.Receive(0xf0, {3u, 0x10u}));
    g_fakeCharCliRecv.answer = true;
    EXPECT_FALSE(conn.Receive(0xab, {}));
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"CharCliRecvF0(3,16)"});
}

// The stubs' two limits equal their fields' maxima: the message layer refuses a longer list
// before any stub runs, so neither assertion can be reached from the wire.
TEST_F(CharMsgTest, ListsPastTheStubLimitsNeverReachTheStubs) {
    {
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(0x57, {1u, FakeGameWords({1, 2, 3, 4, 5, 6, 7, 8, 9})}));
    }
    {
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(0x91, {1u, 2u, FakeGameWords({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}));
    }
    EXPECT_TRUE(CallLogTake().empty());
    FakeGameConn conn;
    EXPECT_TRUE(conn.Receive(0x57, {1u, FakeGameWords({1, 2, 3, 4, 5, 6, 7, 8})}));
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"CharCliRecv57(1,8,[1 2 3 4 5 6 7 8])"});
}

// --- Senders ----------------------------------------------------------------------------------

std::string Le32(const std::vector<uint32_t>& words) {
    std::string out;
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8) out += (char)(word >> shift);
    return out;
}

class CharMsgSendTest : public CharMsgTest {
protected:
    void SetUp() override {
        CharMsgTest::SetUp();
        g_fakeCharNeighbours.gameConn = m_conn.Conn();
    }

    FakeGameMessage SentOne() {
        std::vector<FakeGameMessage> sent = m_conn.Sent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? FakeGameMessage{} : sent[0];
    }

    FakeGameConn m_conn;
};

std::vector<uint32_t> Count(uint32_t n, uint32_t first) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(first + i);
    return out;
}

TEST_F(CharMsgSendTest, ListsPastTheirLimitsAreCut) {
    std::vector<uint32_t> a = Count(20, 100), b = Count(20, 200);
    CharMsgSend10(7, 20, a.data(), b.data());
    FakeGameMessage m = SentOne();
    EXPECT_EQ(m.id, 0x10u);
    EXPECT_EQ(m.U32(0), 7u);
    EXPECT_EQ(m.fields[1].bytes, Le32(Count(16, 100)));
    EXPECT_EQ(m.fields[2].bytes, Le32(Count(16, 200)));

    std::vector<uint32_t> skills = Count(12, 1);
    CharMsgSend5D(3, 12, skills.data());
    m = SentOne();
    EXPECT_EQ(m.id, 0x5du);
    EXPECT_EQ(m.fields[1].bytes, Le32(Count(8, 1)));

    std::u16string name(40, u'n');
    CharMsgSend36(5, name.c_str(), u"toolongtext");
    m = SentOne();
    EXPECT_EQ(m.Text(1), std::u16string(31, u'n'));
    EXPECT_EQ(m.Text(2), u"toolo");
}

TEST_F(CharMsgSendTest, PointsArePackedAsSignedHalves) {
    const int32_t points[] = {-1, 2, 0x12345, -0x8000};
    CharMsgSend2B(9, 2, points);
    FakeGameMessage m = SentOne();
    EXPECT_EQ(m.id, 0x2bu);
    EXPECT_EQ(m.fields[1].bytes, Le32({0x0002FFFFu, 0x80002345u}));
}

TEST_F(CharMsgSendTest, ItemExchangesChooseTheirMessageByTheFlagsGiven) {
    const uint32_t give[] = {11, 12};
    const uint32_t recv[] = {21};
    const uint32_t recvFlags[] = {0x1FF};
    CharMsgSend4D(1, 2, 2, give, nullptr, 3, 1, recv, nullptr);
    FakeGameMessage m = SentOne();
    EXPECT_EQ(m.id, 0x4au);
    EXPECT_EQ(FakeGameFormats::RecordBytes(*m_conn.Formats().Send(0x4a)), 152u);
    ASSERT_EQ(m.fields.size(), 5u);
    EXPECT_EQ(m.fields[2].bytes, Le32({11, 12}));

    CharMsgSend4D(1, 2, 2, give, nullptr, 3, 1, recv, recvFlags);
    m = SentOne();
    EXPECT_EQ(m.id, 0x4du);
    EXPECT_EQ(m.fields[3].bytes, std::string("\x01\x01", 2));  // no give flags: 1 each
    EXPECT_EQ(m.fields[6].bytes, std::string("\xff", 1));      // the flag's low byte

    CharMsgSend4C(1, 7, 2, 0, nullptr, 3, 0, nullptr);
    m = SentOne();
    EXPECT_EQ(m.id, 0x4cu);
    EXPECT_EQ(m.U32(1), 1u);
}

TEST_F(CharMsgSendTest, APositionGoesAsItsBytes) {
    CharMsgSend3E({1.0f, -2.0f, 3, 0});
    FakeGameMessage m = SentOne();
    // u16 id, f32 x, f32 y, u32 plane.
    EXPECT_EQ(m.wire.substr(2), std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0\x03\x00\x00\x00", 12));
    CharMsgSend40(3.5f, 0.25f);
    m = SentOne();
    EXPECT_FLOAT_EQ(m.Float(0), 3.5f);
    EXPECT_FLOAT_EQ(m.Float(1), 0.25f);
}

TEST_F(CharMsgSendTest, SendersDoNothingWithoutAGameConnection) {
    g_fakeCharNeighbours.gameConn = nullptr;
    CharMsgSend13();
    CharMsgSend3E({1, 2, 0, 0});
    CharMsgSendC0(u"vote", 1);
    g_fakeCharNeighbours.gameConn = m_conn.Conn();
    EXPECT_TRUE(m_conn.Sent().empty());
    CharMsgSend13();
    EXPECT_EQ(SentOne().id, 0x13u);
}

}  // namespace
