// Attributes: the player's raises and lowers as pending changes, the server's values and
// acknowledgements, and the list that follows the professions.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t AGENT = 12;

// The attributes of a profession in the table's order.
std::vector<uint32_t> AttribsOf(uint32_t profession) {
    std::vector<uint32_t> attribs;
    uint32_t cursor = 0;
    for (uint32_t a; (a = ConstAttribEnumByProfession(profession, &cursor)) < CHAR_ATTRIBS;) attribs.push_back(a);
    return attribs;
}

// One attribute of the profession that is not primary-only.
uint32_t OpenAttribOf(uint32_t profession) {
    for (uint32_t a : AttribsOf(profession))
        if (!ConstAttribIsPrimary(a)) return a;
    ADD_FAILURE() << "no such attribute";
    return 0;
}

class CharCliAttribTest : public CharCliFixture {
protected:
    // An agent of professions 1 and 2 with the points given.
    void SetUp() override {
        CharCliFixture::SetUp();
        m_attrib = OpenAttribOf(1);
    }
    void Create(uint32_t points) {
        ASSERT_TRUE(m_conn.Receive(0x37, {AGENT, points, 200u}));
        ASSERT_TRUE(m_conn.Receive(0xb7, {AGENT, 1u, 2u, 0u}));
        m_conn.Sent();
    }
    uint32_t Base() { return CharCliAttribGet(AGENT, m_attrib)->baseValue; }
    // The sequence and attribute of each message sent, with its id.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const FakeGameMessage& m : m_conn.Sent())
            out.push_back(std::to_string(m.id) + ":" + std::to_string(m.U32(1)) + "," + std::to_string(m.U32(2)));
        return out;
    }
    std::string Sent(uint32_t id, uint32_t sequence) {
        return std::to_string(id) + ":" + std::to_string(sequence) + "," + std::to_string(m_attrib);
    }
    std::vector<uint32_t> List() {
        std::vector<uint32_t> list;
        uint32_t cursor = 0;
        while (const CharCliAttribEntry* entry = CharCliAttribEnum(AGENT, &cursor)) list.push_back(entry->attrib);
        return list;
    }

    uint32_t m_attrib = 0;
};

TEST_F(CharCliAttribTest, RanksCostByTheStepTableAndTheTopRankCannotRise) {
    Create(100);
    ASSERT_TRUE(m_conn.Receive(0x3b, {AGENT, m_attrib, 11u, 11u}));
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->cost, 20);
    CharCliAttribRaise(AGENT, m_attrib);
    EXPECT_EQ(Base(), 12u);
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 80);
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->cost, -1);
    CharCliAttribRaise(AGENT, m_attrib);  // nothing
    CharCliAttribLower(AGENT, m_attrib);
    EXPECT_EQ(Base(), 11u);
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 100);
    EXPECT_EQ(Sent(), (std::vector<std::string>{Sent(0x0f, 0), Sent(0x0e, 1)}));
    // An attribute no profession of the agent has cannot rise, and too dear a rank neither.
    const uint32_t foreign = OpenAttribOf(3);
    ASSERT_TRUE(m_conn.Receive(0x3b, {AGENT, foreign, 1u, 1u}));
    EXPECT_EQ(CharCliAttribGet(AGENT, foreign)->cost, -1);
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, 1u}));
    ASSERT_TRUE(m_conn.Receive(0x38, {AGENT, 19u}));
    CharCliAttribRaise(AGENT, m_attrib);
    EXPECT_EQ(Base(), 11u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharCliAttribTest, RanksPastTheTopFromTheServerCostAsTheTop) {
    Create(100);
    ASSERT_TRUE(m_conn.Receive(0x3b, {AGENT, m_attrib, 200u, 200u}));
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->cost, -1);
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->refund, 20u);
}

TEST_F(CharCliAttribTest, AcknowledgedSequencesAreReusedLastFreedFirst) {
    Create(100);
    CharCliAttribRaise(AGENT, m_attrib);
    CharCliAttribRaise(AGENT, m_attrib);
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, 1u}));
    CharCliAttribRaise(AGENT, m_attrib);
    CharCliAttribRaise(AGENT, m_attrib);
    CharCliAttribRaise(AGENT, m_attrib);
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{Sent(0x0f, 0), Sent(0x0f, 1), Sent(0x0f, 1), Sent(0x0f, 0), Sent(0x0f, 2)}));
    // An acknowledgement out of order breaks the protocol.
    CLogCapture log;
    EXPECT_FALSE(m_conn.Receive(0x36, {AGENT, 0u}));
}

TEST_F(CharCliAttribTest, TheServersValueShowsThePendingRaiseUntilAcknowledged) {
    Create(100);
    CharCliAttribRaise(AGENT, m_attrib);
    ASSERT_TRUE(m_conn.Receive(0x3b, {AGENT, m_attrib, 5u, 7u}));
    EXPECT_EQ(Base(), 6u);
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->value, 8u);
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, 0u}));
    EXPECT_EQ(Base(), 5u);
    EXPECT_EQ(CharCliAttribGet(AGENT, m_attrib)->value, 7u);
}

TEST_F(CharCliAttribTest, PointsBelowThePendingCostsCutTheLaterChangesToZero) {
    Create(10);
    for (int i = 0; i < 3; ++i) CharCliAttribRaise(AGENT, m_attrib);  // costs 1, 2, 3
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 4);
    ASSERT_TRUE(m_conn.Receive(0x38, {AGENT, 4u}));  // 4 - 1 - 2, and the third cut to -1
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 0);
    // Taking the changes back gives back what they were cut to: 1 + 2 + 1.
    for (uint32_t sequence = 0; sequence < 3; ++sequence) ASSERT_TRUE(m_conn.Receive(0x36, {AGENT, sequence}));
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 4);
}

TEST_F(CharCliAttribTest, TheListFollowsTheProfessionsButKeepsRanksThatStand) {
    Create(100);
    std::vector<uint32_t> want = AttribsOf(1);
    for (uint32_t a : AttribsOf(2))
        if (!ConstAttribIsPrimary(a)) want.push_back(a);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(List(), want);
    ASSERT_TRUE(m_conn.Receive(0x3b, {AGENT, m_attrib, 3u, 3u}));
    g_fakeCharNeighbours.logWords = 2;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xb7, {AGENT, 3u, 0u, 0u}));
    want = AttribsOf(3);
    want.push_back(m_attrib);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(List(), want);
    uint32_t dropped = 0;
    for (const std::string& call : CallLogTake()) dropped += call.rfind("FrameBroadcastMsg(0x1000002d,12,", 0) == 0;
    EXPECT_EQ(dropped, AttribsOf(1).size() - 1 + AttribsOf(2).size() - 1);
}

TEST_F(CharCliAttribTest, AWholeSetTakesThePendingChangesBack) {
    Create(100);
    CharCliAttribRaise(AGENT, m_attrib);
    ASSERT_TRUE(m_conn.Receive(0x3a, {AGENT, FakeGameWords({m_attrib, 4u, 4u})}));  // id, base, value
    EXPECT_EQ(Base(), 4u);
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 100);
    CharCliAttribRaise(AGENT, m_attrib);
    EXPECT_EQ(Sent(), (std::vector<std::string>{Sent(0x0f, 0), Sent(0x0f, 0)}));  // 0 was freed
}

TEST_F(CharCliAttribTest, MessagesThatBreakTheProtocolChangeNothing) {
    Create(100);
    const struct {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x37, {AGENT, 1u, 1u}},                // a second state
        {0x3b, {AGENT, CHAR_ATTRIBS, 1u, 1u}},  // past the attribute block
        {0x3a, {AGENT, FakeGameWords({m_attrib, 60u, 1u, 1u, 1u, 1u})}},
        {0x38, {AGENT + 1, 5u}},  // no state
        {0x3b, {AGENT + 1, 1u, 1u, 1u}},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(c.id, c.fields)) << std::hex << c.id;
    }
    EXPECT_EQ(Base(), 0u);
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 100);
    // An acknowledgement for an agent without a state, and a removal, are ignored.
    ASSERT_TRUE(m_conn.Receive(0x36, {AGENT + 1, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xf8, {AGENT}));
    EXPECT_EQ(Context()->stores.attribStates.Count(), 0u);
}

TEST_F(CharCliAttribTest, PointsAskedBeforeTheStateAreNoneAndLoggedOnce) {
    // A hero the server brings into the world before its attribute state is asked at once.
    CLogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 0);
        EXPECT_EQ(CharCliAttribGetPointsTotal(AGENT), 0u);
    }
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("agent 12"));
    // The state that follows is made as ever and its points are the ones answered.
    Create(7);
    EXPECT_EQ(CharCliAttribGetPointsAvailable(AGENT), 7);
    EXPECT_EQ(CharCliAttribGetPointsTotal(AGENT), 200u);
}

}  // namespace
