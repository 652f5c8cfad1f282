#include <gtest/gtest.h>

#include <cmath>

#include "CharCliFixture.h"

// The context's reset against a fresh one, the sounds and maxima it treats apart, and the
// vital records the agent value messages change.

namespace {

class CharCliContextTest : public CharCliFixture {};

// What the reset must bring back to the state of a fresh record.
void ExpectLikeFresh(const CharCliContext& c) {
    EXPECT_EQ(c.vitals.Count(), 0u);
    EXPECT_TRUE(std::isinf(c.mapOrigin[0]) && std::isinf(c.mapOrigin[1]));
    EXPECT_FALSE(AgentPointIsValid(c.reportedStop));
    EXPECT_EQ(c.playerControlledChar, nullptr);
    EXPECT_EQ(c.controlledPlayerId, 0u);
    EXPECT_EQ(c.playerTeamToken, 0u);
    EXPECT_EQ(c.markedAgent, 0u);
    EXPECT_EQ(c.pendingFloat, 0u);
    EXPECT_EQ(c.sounds.Count(), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(c.factionMax[i], 0u);
    for (const CharCliStat& stat : c.stat) EXPECT_EQ(stat.committed, 0u);
}

TEST_F(CharCliContextTest, AResetAfterTrafficLeavesTheRecordAsFreshButForWhatItKeeps) {
    ExpectLikeFresh(*Context());
    EXPECT_EQ(CharCliGetFactionMax5(), 0u);
    AddControlled(7, {1, 2, 0, 0});
    ASSERT_TRUE(m_conn.Receive(0xea, {10u}));
    ASSERT_TRUE(m_conn.Receive(0xeb, {11u}));
    ASSERT_TRUE(m_conn.Receive(0xec, {12u}));
    ASSERT_TRUE(m_conn.Receive(0xed, {13u}));
    ASSERT_TRUE(m_conn.Receive(0x9f, {10u, 3u, 77u}));
    ASSERT_TRUE(m_conn.Receive(0x9f, {64u, 4u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xa8, {1.0f, 2.0f, 0u, 500u}));
    ASSERT_TRUE(m_conn.Receive(0xa8, {3.0f, 4.0f, 0u, 501u}));
    EXPECT_EQ(CharCliGetFactionMax1(), 10u);
    EXPECT_EQ(CharCliGetFactionMax11(), 12u);
    EXPECT_EQ(Context()->sounds.Count(), 2u);
    CallLogTake();

    CharCliReset();
    ExpectLikeFresh(*Context());
    // The fourth maximum belongs to the account; the sounds stop with a fade and close.
    EXPECT_EQ(CharCliGetFactionMax5(), 13u);
    EXPECT_EQ(CharCliGetFactionMax1(), 0u);
    EXPECT_EQ(CallLogTake(),
              (std::vector<std::string>{"SndStop(1,500)", "SndClose(1)", "SndStop(2,500)", "SndClose(2)"}));
    // The character objects stay with their agents.
    EXPECT_EQ(Context()->charHead, Context()->charTail);
    EXPECT_NE(Context()->charHead, nullptr);
}

TEST_F(CharCliContextTest, RangeCodesChangeTheMaximumsOfTheirPools) {
    ASSERT_TRUE(m_conn.Receive(0x9f, {41u, 2u, 400u}));
    const CharCliVital* vital = CharCliVitalGet(2);
    ASSERT_NE(vital, nullptr);
    EXPECT_EQ(vital->pool[0].max, 400.0f);
    EXPECT_EQ(vital->pool[1].max, 400.0f);
    EXPECT_EQ(vital->pool[2].max, 1.0f);
    // Growth is added to the value as the pool grows.
    EXPECT_EQ(CharPoolGet(&vital->pool[0], AgentGetTime()), 400.0f);
    ASSERT_TRUE(m_conn.Receive(0x9f, {42u, 2u, 50u}));
    EXPECT_EQ(CharCliVitalGet(2)->pool[2].max, 50.0f);
}

TEST_F(CharCliContextTest, ADeadAgentKeepsItsPoolsAtZero) {
    ASSERT_TRUE(m_conn.Receive(0x9f, {41u, 2u, 400u}));
    ASSERT_TRUE(m_conn.Receive(0xa2, {44u, 2u, 0.5f}));
    ASSERT_TRUE(m_conn.Receive(0xf0, {2u, CHAR_STATUS_DEAD}));
    ASSERT_TRUE(m_conn.Receive(0x9f, {41u, 2u, 900u}));
    FakeAgentAdvance(5000);
    const CharCliVital* vital = CharCliVitalGet(2);
    EXPECT_EQ(vital->status, CHAR_STATUS_DEAD);
    for (const CharPool& pool : vital->pool) {
        EXPECT_EQ(CharPoolGet(&pool, AgentGetTime()), 0.0f);
        EXPECT_EQ(pool.rate, 0.0f);
    }
    EXPECT_EQ(vital->pool[0].max, 900.0f);
}

TEST_F(CharCliContextTest, RecordsGrowToAnyAgentBelowTheLimitAndNoFurther) {
    ASSERT_TRUE(m_conn.Receive(0x9d, {500u, 0.5f, 0.0f}));
    EXPECT_EQ(Context()->vitals.Count(), 501u);
    for (uint32_t agent : {0u, 250u, 500u}) {
        const CharCliVital* vital = CharCliVitalGet(agent);
        ASSERT_NE(vital, nullptr);
        EXPECT_EQ(vital->status, 0u);
        EXPECT_EQ(vital->pool[2].max, 1.0f);
    }
    EXPECT_EQ(CharPoolGet(&CharCliVitalGet(500)->pool[1], AgentGetTime()), 0.5f);
    EXPECT_EQ(CharCliVitalGet(501), nullptr);

    // An id past the agent engine's limit is the server's mistake: the connection fails and
    // nothing grows.
    EXPECT_FALSE(m_conn.Receive(0xf0, {0xFFFFFFFFu, 0u}));
    EXPECT_EQ(Context()->vitals.Count(), 501u);
    FakeGameConn other;
    g_fakeCharNeighbours.gameConn = other.Conn();
    EXPECT_FALSE(other.Receive(0x9f, {41u, CHAR_CLI_AGENT_ID_LIMIT, 5u}));
    EXPECT_TRUE(FakeGameConn().Receive(0x9f, {41u, CHAR_CLI_AGENT_ID_LIMIT - 1, 5u}));
}

TEST_F(CharCliContextTest, ValuesNoRecordCanHoldFailTheMessage) {
    EXPECT_FALSE(m_conn.Receive(0x9f, {41u, 2u, 0u}));  // a maximum of 0
    EXPECT_FALSE(FakeGameConn().Receive(0xa2, {33u, 2u, 1.5f}));  // a fraction above 1
    EXPECT_FALSE(FakeGameConn().Receive(0xa8, {1.0f, 2.0f, 0u, 0u}));  // a sound of no file
    EXPECT_EQ(Context()->sounds.Count(), 0u);
}

// Placed sounds are a per-connection store: the ended ones leave it at the next 0xa8, and a
// server that keeps more playing at once than the store holds fails the message.
TEST_F(CharCliContextTest, PlacedSoundsAreBoundedByThoseStillPlaying) {
    for (uint32_t i = 0; i < CHAR_CLI_SOUND_LIMIT; ++i) ASSERT_TRUE(m_conn.Receive(0xa8, {1.0f, 2.0f, 0u, 500u}));
    EXPECT_EQ(Context()->sounds.Count(), CHAR_CLI_SOUND_LIMIT);
    CallLogTake();
    FakeGameConn full;
    g_fakeCharNeighbours.gameConn = full.Conn();
    EXPECT_FALSE(full.Receive(0xa8, {1.0f, 2.0f, 0u, 501u}));
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});  // nothing played
    const uint32_t third = FakeSoundNumber(Context()->sounds[2]), seventh = FakeSoundNumber(Context()->sounds[6]);
    g_fakeCharNeighbours.soundsEnded = {third, seventh};
    FakeGameConn next;
    g_fakeCharNeighbours.gameConn = next.Conn();
    ASSERT_TRUE(next.Receive(0xa8, {1.0f, 2.0f, 0u, 502u}));
    EXPECT_EQ(Context()->sounds.Count(), CHAR_CLI_SOUND_LIMIT - 1);
    std::vector<std::string> calls = CallLogTake();
    ASSERT_EQ(calls.size(), 3u);  // the two ended ones closed, without a stop, then the new one
    EXPECT_EQ(calls[0], "SndClose(" + std::to_string(seventh) + ")");
    EXPECT_EQ(calls[1], "SndClose(" + std::to_string(third) + ")");
    EXPECT_EQ(calls[2].substr(0, 10), "SndPlay3d(");
}

// Slots are destroyed from the top: the record goes before the engine removes its agents.
TEST_F(CharCliContextTest, CharactersOutlivingTheRecordAreFreedByTheirRemoval) {
    AddControlled(7, {1, 2, 0, 0});
    FakeAgentAdd(8, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 1, {3, 4, 0, 0});
    CharCliDestroy(Context());
    PropSetSlot(PROP_SLOT_CHARACTER, nullptr);
    FakeAgentRemove(8);
    FakeAgentRemove(7);
    EXPECT_EQ(FakeAgentGet(7), nullptr);
}

}  // namespace

namespace {

// A character agent comes with its agent view: an NPC's with the flags its row gives, a
// player's with its player id; a class of no row the server sent gets none.
TEST_F(CharCliContextTest, CharacterAgentsGetTheirViews) {
    CharCliNpcEnsure(Context(), 3)->data[CHAR_NPC_FLAG_WORD] = 0x1030;
    CallLogTake();
    FakeAgentAdd(8, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 3, {3, 4, 0, 0});
    FakeAgentAdd(9, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {5, 5, 0, 0});
    FakeAgentAdd(10, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 40, {6, 6, 0, 0});
    std::vector<std::string> views;
    for (const std::string& call : CallLogTake())
        if (call.rfind("AvChar", 0) == 0) views.push_back(call);
    EXPECT_EQ(views, (std::vector<std::string>{"AvCharCreate(8," + std::to_string(CHAR_CLASS_MONSTER_BASE + 3) + ")",
                                               "AvCharCreatePlayer(9," + std::to_string(CHAR_CLASS_PLAYER_BASE + 2) +
                                                   ",2)"}));
    const CharCliChar* npc = Context()->charHead;
    while (npc && npc->Agent() != 8) npc = npc->m_next;
    ASSERT_NE(npc, nullptr);
    const uint32_t fromRow = CharCliChar::FLAG_NPC_10 | CharCliChar::FLAG_NPC_20 | CharCliChar::FLAG_NO_TURN;
    EXPECT_EQ(npc->Flags() & (fromRow | CharCliChar::FLAG_DISPLAYED), fromRow);
    // The view goes with its agent, so the same id can be made again.
    FakeAgentRemove(8);
    views.clear();
    for (const std::string& call : CallLogTake())
        if (call.rfind("AvChar", 0) == 0) views.push_back(call);
    EXPECT_EQ(views, (std::vector<std::string>{"AvCharDestroy(8)"}));
}

}  // namespace
