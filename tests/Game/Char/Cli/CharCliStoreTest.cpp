// Buffs, pets, morale, an agent leaving every store, and the relations and skill target types.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "support/LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

// The expected log and broadcast texts below spell this value out as 21, and AGENT + 1 as 22, so a
// new value here needs new texts there.
constexpr uint32_t AGENT = 21;

// Feeds the stores with server messages by id and reads the result back through the enumerators,
// Context(), the error log and the call log of the fakes.
class CharCliStoreTest : public CharCliFixture {
protected:
    // Takes the lines out of the capture, so the next call sees just what was logged since. Lines
    // naming DispatchStream are left out, which lets the tests compare the rest exactly.
    static Lines Errors(CLogCapture& log) {
        Lines lines;
        for (const std::string& line : log.Take())
            if (line.find("DispatchStream") == std::string::npos) lines.push_back(line);
        return lines;
    }
    // Walks one enumerator for AGENT from cursor 0 until it returns null. T is deduced from the
    // function pointer, so the source and target records can share the walk as long as both have a
    // buffId.
    template <typename T>
    std::vector<uint32_t> Ids(const T* (*enumerate)(uint32_t, uint32_t*)) {
        std::vector<uint32_t> ids;
        uint32_t cursor = 0;
        while (const T* buff = enumerate(AGENT, &cursor)) ids.push_back(buff->buffId);
        return ids;
    }
};

TEST_F(CharCliStoreTest, BuffsEnumerateByBuffIdAndTheLastRemovalKeepsTheState) {
    // The ids arrive as 9, 3, 5, so the expected 3, 5, 9 cannot come from arrival order. The skill
    // is 100 + id, which ties a record to its buff: 103 belongs to buff 3.
    for (uint32_t id : {9u, 3u, 5u}) {
        // In 0x3f the target agent comes first and the source second; in 0x41 the order is target,
        // then source. AGENT is therefore the source in the first message and the target in the
        // second.
        ASSERT_TRUE(m_conn.Receive(0x3f, {40u, AGENT, 100 + id, 7u, id}));
        ASSERT_TRUE(m_conn.Receive(0x41, {AGENT, 40u, 100 + id, 7u, id}));
    }
    EXPECT_EQ(Ids(CharCliBuffEnumSource), (std::vector<uint32_t>{3, 5, 9}));
    EXPECT_EQ(Ids(CharCliBuffEnumTarget), (std::vector<uint32_t>{3, 5, 9}));
    uint32_t cursor = 0;
    const CharCliBuffSource* source = CharCliBuffEnumSource(AGENT, &cursor);
    EXPECT_EQ(source->skill, 103u);
    EXPECT_EQ(source->targetAgent, 40u);
    // 0x40 takes away source entries alone. The target entries from 0x41 are still there, and the
    // agent's state stays until 0xf8 takes the agent out of the stores.
    for (uint32_t id : {9u, 3u, 5u}) ASSERT_TRUE(m_conn.Receive(0x40, {AGENT, id}));
    EXPECT_TRUE(Ids(CharCliBuffEnumSource).empty());
    EXPECT_EQ(Context()->stores.buffStates.Count(), 1u);
    ASSERT_TRUE(m_conn.Receive(0xf8, {AGENT}));
    EXPECT_EQ(Context()->stores.buffStates.Count(), 0u);
}

TEST_F(CharCliStoreTest, TimedBuffsTakeTheClockAndOnlyTheyAreRetimed) {
    // 0x42 carries no source agent, which is why sourceAgent reads 0 below. Buff 4 starts with
    // 2.5, and 0x43 then replaces that duration with 6.
    ASSERT_TRUE(m_conn.Receive(0x42, {AGENT, 7u, 1u, 4u, 2.5f}));
    ASSERT_TRUE(m_conn.Receive(0x43, {AGENT, 2u, 4u, 6.0f}));
    uint32_t cursor = 0;
    const CharCliBuffTarget* buff = CharCliBuffEnumTarget(AGENT, &cursor);
    EXPECT_EQ(buff->sourceAgent, 0u);
    EXPECT_EQ(buff->duration, 6.0f);
    // No message field holds a start time, so the test can ask just for a value other than 0.
    EXPECT_NE(buff->startTime, 0u);
    ASSERT_TRUE(m_conn.Receive(0x41, {AGENT, 40u, 7u, 1u, 8u}));
    CLogCapture log;
    ASSERT_TRUE(m_conn.Receive(0x43, {AGENT, 2u, 8u, 6.0f}));  // kept up by a source: logged
    // The entries stand in buff id order, so starting at 1 passes over buff 4 and reads buff 8.
    // Its duration is still 0 because 0x43 left it alone.
    cursor = 1;
    EXPECT_EQ(CharCliBuffEnumTarget(AGENT, &cursor)->duration, 0.0f);
    EXPECT_EQ(Errors(log).size(), 1u);
}

TEST_F(CharCliStoreTest, BuffMessagesThatDoNotFitAreLoggedWithTheirTexts) {
    // Agent 21 begins with buff 5 on its source side and buff 6 on its target side, while agent 22
    // has no state. That is enough to reach the three refusals: id already there, no state for the
    // agent, id not on the agent.
    ASSERT_TRUE(m_conn.Receive(0x3f, {40u, AGENT, 7u, 1u, 5u}));
    ASSERT_TRUE(m_conn.Receive(0x41, {AGENT, 40u, 7u, 1u, 6u}));
    const struct {
        uint32_t id;
        FakeGameFields fields;
        const char* line;
    } cases[] = {
        {0x3f, {40u, AGENT, 7u, 1u, 5u}, "2 BuffSourceAdd (agent 21, skill 7): BuffId exists on agent already"},
        {0x40, {AGENT + 1, 5u}, "2 BuffSourceRemove (agent 22, buffId 5): No BuffState exists for agent"},
        {0x40, {AGENT, 9u}, "2 BuffSourceRemove (agent 21, buffId 9): BuffId is not on agent"},
        {0x41,
         {AGENT, 40u, 7u, 1u, 6u},
         "2 BuffTargetAdd (agent 21, skill 7, buffId 6): BuffId exists on agent already"},
        {0x42,
         {AGENT, 7u, 1u, 6u, 1.0f},
         "2 BuffTargetAdd (agent 21, skill 7, buffId 6): BuffId exists on agent already"},
        {0x43,
         {AGENT + 1, 1u, 6u, 1.0f},
         "2 BuffTargetExtendTimed (agent 22, buffId 6): No BuffState exists for agent"},
        {0x43, {AGENT, 1u, 9u, 1.0f}, "2 BuffTargetExtendTimed (agent 21, buffId 9): BuffId not found for agent"},
        {0x44, {AGENT + 1, 6u}, "2 BuffTargetRemove (agent 22, buffId 6): No BuffState exists for agent"},
        {0x44, {AGENT, 9u}, "2 BuffTargetRemove (agent 21, buffId 9): BuffId is not on agent"},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        // Clears calls left by earlier messages, so the last check of the round proves that a
        // misfit posts no broadcast.
        CallLogTake();
        // Receive still returns true: a buff message that does not fit is logged and skipped, not
        // refused.
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields)) << std::hex << c.id;
        EXPECT_EQ(Errors(log), Lines{c.line});
        EXPECT_EQ(CallLogTake(), Lines{});
    }
}

TEST_F(CharCliStoreTest, PetsAreAddedRenamedCommandedAndRemoved) {
    // Lets the fake log payload words, which the expected texts with an agent and a value, such as
    // 21,2, depend on.
    g_fakeCharNeighbours.logWords = 2;
    // The word after the agent becomes ownerValue and the last one the aiMode, here 7 and 0. 0x62
    // later sets the aiMode to 2, and 0x63 sets commandValue to 5.
    ASSERT_TRUE(m_conn.Receive(0xb2, {AGENT, 7u, u"Rex", 1u, 2u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xb4, {AGENT, u"Rex the Very Long Named"}));
    ASSERT_TRUE(m_conn.Receive(0x62, {AGENT, 2u}));
    ASSERT_TRUE(m_conn.Receive(0x63, {AGENT, 5u}));
    ASSERT_TRUE(m_conn.Receive(0x62, {AGENT + 1, 2u}));  // no pet: nothing
    CharCliPetInfo pet;
    ASSERT_TRUE(CharCliFindAgentInfo(AGENT, &pet));
    EXPECT_EQ(std::u16string(pet.name), u"Rex the Very Long Named");
    EXPECT_EQ(pet.ownerValue, 7u);
    EXPECT_EQ(pet.aiMode, 2u);
    EXPECT_EQ(pet.commandValue, 5u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliAgentInfoEnum(&cursor), AGENT);
    // This enumerator ends with agent 0, unlike the buff enumerators, which end with null.
    EXPECT_EQ(CharCliAgentInfoEnum(&cursor), 0u);
    ASSERT_TRUE(m_conn.Receive(0xf8, {AGENT}));
    EXPECT_FALSE(CharCliFindAgentInfo(AGENT, &pet));
    // One broadcast for each change, in message order: add, rename, mode, command, removal. The
    // 0x62 for agent 22 left no trace here.
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x10000049,21,0)", "FrameBroadcastMsg(0x100000ad,=21)",
                                    "FrameBroadcastMsg(0x1000004b,21,2)", "FrameBroadcastMsg(0x1000004c,21,5)",
                                    "FrameBroadcastMsg(0x1000004a,=21)"}));
    ASSERT_TRUE(m_conn.Receive(0xf8, {AGENT}));  // silent once gone
    EXPECT_EQ(CallLogTake(), Lines{});
}

TEST_F(CharCliStoreTest, PetMessagesForUnknownPetsAreLogged) {
    // With this pet in place the repeated 0xb2 is a duplicate, and agent 22 stays without one for
    // the removal and the rename. The messages are accepted all the same; the log line is the sole
    // sign.
    ASSERT_TRUE(m_conn.Receive(0xb2, {AGENT, 7u, u"Rex", 1u, 2u, 0u}));
    const struct {
        uint32_t id;
        FakeGameFields fields;
        const char* line;
    } cases[] = {
        {0xb2, {AGENT, 7u, u"Rex", 1u, 2u, 3u}, "2 PetAdd (agent 21, aiMode 3): Pet already added"},
        {0xb3, {AGENT + 1}, "2 PetRemove (agent 22): Pet not added"},
        {0xb4, {AGENT + 1, u"Max"}, "2 PetRename (agent 22): Pet data not reported"},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields)) << std::hex << c.id;
        EXPECT_EQ(Errors(log), Lines{c.line});
    }
}

TEST_F(CharCliStoreTest, AMoraleOfZeroKeepsItsNode) {
    // An agent without a node also reads 0, so the getter cannot show whether a node exists. That
    // is why the list head is checked at the end.
    EXPECT_EQ(CharCliMoraleGet(AGENT), 0);
    // Travels as the unsigned word 0xFFFFFFF6 and comes back signed from the getter.
    ASSERT_TRUE(m_conn.Receive(0x9c, {AGENT, (uint32_t)-10}));
    EXPECT_EQ(CharCliMoraleGet(AGENT), -10);
    ASSERT_TRUE(m_conn.Receive(0x9c, {AGENT, 0u}));
    EXPECT_EQ(CharCliMoraleGet(AGENT), 0);
    ASSERT_TRUE(m_conn.Receive(0xf8, {AGENT}));  // morale stays until the context empties
    EXPECT_NE(Context()->stores.morale.Head(), nullptr);
    CharCliReset();
    EXPECT_EQ(Context()->stores.morale.Head(), nullptr);
}

// --- Relations and skill targets ---------------------------------------------------------------

class CharCliRelationTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        // NPC classes 0 to 4 with the flag words below (word 4 of the row).
        const uint32_t flags[] = {0, 0x10, 0x100, 0x200, 0x108};
        // The class index goes before the row, so the flags are the sixth field of the message
        // although they are word 4 of the row.
        for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(m_conn.Receive(0x56, {i, 0u, 0u, 0u, 0u, flags[i], 0u, 0u, u"N"}));
        // This id has to match the first field of the 0x59 below, which ties player 1 to the agent
        // SELF. The relations are then judged from that agent's side.
        g_fakeCharNeighbours.playerId = 1;
        ASSERT_TRUE(m_conn.Receive(0x59, {1u, SELF, 0u, 0u, 0u, 0u, u"Me"}));
        m_self = AddControlled(SELF, {0, 0, 0, 0});
    }
    void Add(uint32_t agent, uint32_t charClass, uint32_t team) {
        FakeAgentAdd(agent, TV_AGENTDEF_CHAR, charClass, {1, 1, 0, 0}, team);
    }
    // Death is a status message and does not remove the agent, so a dead agent can still be a
    // valid target for some types.
    void Kill(uint32_t agent) { ASSERT_TRUE(m_conn.Receive(0xf1, {agent, CHAR_STATUS_DEAD})); }

    static constexpr uint32_t SELF = 7;
    // The letters m, i, n, a with the first in the lowest byte: 0x6D, 0x69, 0x6E, 0x61. cnon below
    // is packed the same way and gives 0x6E6F6E63.
    static constexpr uint32_t MINA = 0x616E696D;
    CharCliChar* m_self = nullptr;
};

TEST_F(CharCliRelationTest, RelationsByTeamClassAndFlags) {
    const uint32_t cnon = 'c' | 'n' << 8 | 'o' << 16 | 'n' << 24;
    // Rows that differ in one input show what decides. Monster class 1 is an ally on TEAM, a
    // minion with MINA and hostile on TEAM + 1; class 0 turns from NPC to noncombat when its team
    // is cnon.
    const struct {
        uint32_t charClass, team, relation;
    } cases[] = {
        {CHAR_CLASS_PLAYER_BASE + 2, TEAM, CHAR_RELATION_ALLY},  // a player, whatever its flags
        {CHAR_CLASS_MONSTER_BASE + 1, TEAM, CHAR_RELATION_ALLY},
        {CHAR_CLASS_MONSTER_BASE + 0, TEAM, CHAR_RELATION_NPC},
        {CHAR_CLASS_MONSTER_BASE + 2, TEAM, CHAR_RELATION_NPC_100},
        {CHAR_CLASS_MONSTER_BASE + 3, TEAM, CHAR_RELATION_NONCOMBAT},
        {CHAR_CLASS_MONSTER_BASE + 0, cnon, CHAR_RELATION_NONCOMBAT},
        {CHAR_CLASS_MONSTER_BASE + 1, MINA, CHAR_RELATION_MINION},
        {CHAR_CLASS_MONSTER_BASE + 1, TEAM + 1, CHAR_RELATION_HOSTILE},
    };
    ASSERT_TRUE(m_conn.Receive(0x59, {2u, 0u, 0u, 0u, 0xFFFFu, 0u, u"Ally"}));
    // A fresh agent for each row keeps an earlier row from affecting it; the trace number leads
    // back to the row, as 43 does to the fourth.
    uint32_t agent = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(agent);
        Add(agent, c.charClass, c.team);
        EXPECT_EQ(CharCliAgentGetRelation(agent), c.relation);
        ++agent;
    }
}

TEST_F(CharCliRelationTest, TargetTypesFollowRelationLifeAndSelf) {
    // 41 and 42 are alike except that 42 is dead, so a type that accepts one and not the other,
    // such as 15 or 14, depends on life. 40 stands for a living minion.
    Add(40, CHAR_CLASS_MONSTER_BASE + 1, MINA);
    Add(41, CHAR_CLASS_MONSTER_BASE + 4, TEAM);
    Add(42, CHAR_CLASS_MONSTER_BASE + 4, TEAM);
    Kill(42);
    const struct {
        uint32_t type, agent, valid;
    } cases[] = {
        {3, 40, 1},    {5, 40, 0},    {16, 40, 0}, {2, SELF, 0}, {0, SELF, 1}, {1, SELF, 1}, {0, 41, 0},
        {12, SELF, 1}, {13, SELF, 0}, {14, 41, 1}, {14, 40, 0},  {9, 41, 0},   {8, SELF, 0}, {10, 41, 0},
        {15, 42, 1},   {15, 41, 0},   {11, 42, 1}, {11, 41, 0},  {6, 42, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " on " + std::to_string(c.agent));
        EXPECT_EQ(CharCliAgentMatchesTargetType(c.type, c.agent), c.valid);
    }
    // Type 6 on agent 42 gave 0 in the table; the party list is all that has changed since.
    g_fakeCharNeighbours.partyAgents = {42};
    EXPECT_EQ(CharCliAgentMatchesTargetType(6, 42), 1u);
    // Makes agent 41 a pet whose owner value is SELF, which type 7 asks for; 40 is no pet and
    // fails.
    ASSERT_TRUE(m_conn.Receive(0xb2, {41u, SELF, u"Rex", 0u, 0u, 0u}));
    EXPECT_EQ(CharCliAgentMatchesTargetType(7, 41), 1u);
    EXPECT_EQ(CharCliAgentMatchesTargetType(7, 40), 0u);
    // Type 0 on SELF gave 1 in the table, so the 0 below comes from the death alone.
    Kill(SELF);
    EXPECT_EQ(CharCliAgentMatchesTargetType(0, SELF), 0u);
    EXPECT_EQ(CharCliAgentMatchesTargetType(1, 99), 0u);  // the engine holds no such agent
}

}  // namespace
