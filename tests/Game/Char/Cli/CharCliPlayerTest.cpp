// The player and NPC tables, agent names and the own values, through the protocol's stubs.
#include <algorithm>
#include <string>

#include "CharCliFixture.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Engine/Text/Text.h"
#include "support/LogCapture.h"

namespace {

class CharCliPlayerTest : public CharCliFixture {
protected:
    // 0x59: player, agent, appearance word, byte, flag word, word, name.
    bool Join(uint32_t player, uint32_t agent, const char16_t* name, uint32_t flags = 0) {
        return m_conn.Receive(0x59, {player, agent, 0u, 0u, flags, 0u, name});
    }
    static std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : u"(null)"; }
    static std::u16string Coded(uint32_t id, const char16_t* name) {
        Array<char16_t> buffer(16);
        return TextCodeFormatToBuffer(&buffer, id, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    }
};

TEST_F(CharCliPlayerTest, ControlledAgentComesFromTheMissionPlayerIdAndItsRow) {
    EXPECT_EQ(CharCliAgentGetControlled(), 0u);
    EXPECT_EQ(Context()->players.Count(), 0u);  // no player id: the table does not grow
    g_fakeCharNeighbours.playerId = 4;
    EXPECT_EQ(CharCliAgentGetControlled(), 0u);
    EXPECT_EQ(Context()->players.Count(), 5u);
    ASSERT_TRUE(Join(4, 33, u"Ana"));
    EXPECT_EQ(CharCliAgentGetControlled(), 33u);
    EXPECT_EQ(CharCliPlayerGetRecord(4)[4], CHAR_PLAYER_FLAG_JOINED);
}

TEST_F(CharCliPlayerTest, FindByNameSkipsRowZeroAndComparesExactly) {
    ASSERT_TRUE(m_conn.Receive(0x58, {0u, u"Ana"}));  // row 0 is never a player
    ASSERT_TRUE(m_conn.Receive(0x58, {2u, u"Anna"}));
    ASSERT_TRUE(m_conn.Receive(0x58, {3u, u"Ana"}));
    EXPECT_EQ(CharCliFindPlayerByName(u"Ana"), 3u);
    EXPECT_EQ(CharCliFindPlayerByName(u"ana"), 0u);
    EXPECT_EQ(CharCliFindPlayerByName(u"An"), 0u);
    EXPECT_EQ(CharCliFindPlayerByName(nullptr), 0u);
}

TEST_F(CharCliPlayerTest, ANewCharacterAgentGetsTheViewOfItsClass) {
    // 0x56: creature row 3 (a model file in its third word).
    ASSERT_TRUE(m_conn.Receive(0x56, {3u, 0u, 0u, 0x130Cu, 0u, 0u, 0u, 0u, u"Brute"}));
    CLogCapture log;
    CallLogTake();
    FakeAgentAdd(20, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {0, 0, 0, 0}, TEAM);
    FakeAgentAdd(21, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 3, {0, 0, 0, 0}, TEAM);
    FakeAgentAdd(22, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 4, {0, 0, 0, 0}, TEAM);  // never described
    FakeAgentAdd(23, TV_AGENTDEF_CHAR, 0x10000005, {0, 0, 0, 0}, TEAM);                   // no class base
    std::vector<std::string> views;
    for (const std::string& call : CallLogTake())
        if (call.rfind("AvCharCreate", 0) == 0) views.push_back(call);
    EXPECT_EQ(views, (std::vector<std::string>{"AvCharCreatePlayer(20,805306370,2)", "AvCharCreate(21,536870915)"}));
    EXPECT_TRUE(log.Contains("agent 22 NPC row 4 of 4"));
    EXPECT_TRUE(log.Contains("agent 23 class 0x10000005 is neither NPC nor player"));
}

TEST_F(CharCliPlayerTest, RemovedPlayerKeepsOnlyItsNames) {
    FakeAgentAdd(20, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {0, 0, 0, 0}, TEAM);
    ASSERT_TRUE(Join(2, 20, u"Bo"));
    ASSERT_TRUE(m_conn.Receive(0x3c, {2u, 0x5u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x71, {20u}));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x5a, {2u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"AvCharDestroy(20)", "FrameBroadcastMsg(0x10000037)"}));
    EXPECT_EQ(Text(CharCliPlayerGetPlainName(2)), u"Bo");
    EXPECT_EQ(Text(CharCliPlayerGetName(2)), Coded(2729, u"Bo"));
    EXPECT_EQ(CharCliPlayerGetAgentId(2), 0u);
    EXPECT_EQ(CharCliPlayerGetBadge(2), 0u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliHenchmanEnum(&cursor), 0u);
}

TEST_F(CharCliPlayerTest, BadgeBitsAndHenchmenNotifyAsTheyChange) {
    g_fakeCharNeighbours.payloadWords = 3;
    ASSERT_TRUE(m_conn.Receive(0x3c, {5u, 0x3u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x3c, {5u, 0x8u, 0x1u}));
    EXPECT_EQ((std::vector<uint32_t>{g_fakeCharNeighbours.payload[0], g_fakeCharNeighbours.payload[1],
                                     g_fakeCharNeighbours.payload[2]}),
              (std::vector<uint32_t>{5, 1, 0xa}));
    g_fakeCharNeighbours.payloadWords = 0;  // the henchman notes carry the agent itself
    CallLogTake();
    for (uint32_t agent : {9u, 3u, 9u, 6u}) ASSERT_TRUE(m_conn.Receive(0x71, {agent}));
    EXPECT_EQ(CallLogTake().size(), 3u);  // the second 9 is no insert
    uint32_t cursor = 0;
    std::vector<uint32_t> set;
    while (uint32_t agent = CharCliHenchmanEnum(&cursor)) set.push_back(agent);
    EXPECT_EQ(set, (std::vector<uint32_t>{3, 6, 9}));
}

TEST_F(CharCliPlayerTest, GroupMembershipMovesBetweenHeads) {
    ASSERT_TRUE(m_conn.Receive(0xb1, {3u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0xb1, {4u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0xb1, {3u, 2u}));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xb1, {3u, 2u}));  // no change: nothing posted
    EXPECT_TRUE(CallLogTake().empty());
    const CharCliPlayerGroup* one = CharCliPlayerGetLinkedRecord(4);
    ASSERT_EQ(one->members.Count(), 1u);
    EXPECT_EQ(one->members[0], 4u);
    EXPECT_EQ(CharCliPlayerGetLinkedRecord(3)->members[0], 3u);
    ASSERT_TRUE(m_conn.Receive(0xb0, {1u, 7u}));
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"FrameBroadcastMsg(0x10000048)"});  // one per member
    EXPECT_EQ(one->owner, 1u);
    EXPECT_EQ(one->value, 7u);
}

// The character view's outpost name colour asks for the group of the agent's player as the
// server named it: a player whose row never came has no group record (null), rather than
// ending the program; one that came still has its own.
TEST_F(CharCliPlayerTest, AGroupOfAPlayerWhoseRowNeverCameIsNone) {
    EXPECT_EQ(CharCliPlayerGetLinkedRecord(9), nullptr);
    ASSERT_TRUE(m_conn.Receive(0xb1, {3u, 1u}));
    EXPECT_EQ(CharCliPlayerGetLinkedRecord(9), nullptr);
    EXPECT_EQ(CharCliPlayerGetLinkedRecord(0xFFFFFFFF), nullptr);
    ASSERT_NE(CharCliPlayerGetLinkedRecord(3), nullptr);
    EXPECT_EQ(CharCliPlayerGetLinkedRecord(3)->members[0], 3u);
}

TEST_F(CharCliPlayerTest, ServerIdsPastTheTablesAreDropped) {
    CLogCapture log;
    struct Case {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x58, {CHAR_CLASS_PLAYER_BASE + 1, u"X"}},
        {0x59, {0x10000u, 4u, 0u, 0u, 0u, 0u, u"X"}},
        {0x59, {1u, CHAR_CLI_AGENT_ID_LIMIT, 0u, 0u, 0u, 0u, u"X"}},  // the player's agent
        {0x5a, {0x20000001u}},
        {0x56, {0x10000u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, u"N"}},
        {0x57, {0x10000u, FakeGameWords({1})}},
    };
    for (const Case& c : cases) {
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(c.id, c.fields)) << std::hex << c.id;
    }
    EXPECT_EQ(Context()->players.Count(), 0u);
    EXPECT_EQ(Context()->npcs.Count(), 0u);
    std::vector<std::string> lines = log.Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("CharCliRecv") != std::string::npos; }),
              6);
}

TEST_F(CharCliPlayerTest, AgentNameOrder) {
    g_fakeCharNeighbours.playerId = 1;
    ASSERT_TRUE(m_conn.Receive(0x56, {7u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, u"\x101npc"}));
    FakeAgentAdd(10, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 1, {0, 0, 0, 0}, TEAM);
    FakeAgentAdd(11, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 7, {0, 0, 0, 0}, TEAM);
    FakeAgentAdd(12, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {0, 0, 0, 0}, TEAM);
    ASSERT_TRUE(Join(1, 10, u"Me"));
    ASSERT_TRUE(Join(2, 12, u"You"));
    ASSERT_TRUE(m_conn.Receive(0x9a, {3u, 0u}));  // a shorter appearance table first
    ASSERT_TRUE(m_conn.Receive(0x9b, {12u, u"\x102renamed"}));
    ASSERT_TRUE(m_conn.Receive(0xaf, {u"Over"}));
    struct Case {
        uint32_t agent;
        std::u16string name;
    } cases[] = {
        {10, u"Over"},                      // the controlled agent with an override name
        {12, u"\x102renamed"},              // the appearance record's name
        {13, std::u16string(TextCode(3))},  // an agent the engine does not know
        {11, u"\x101npc"},                  // the NPC row
    };
    for (const Case& c : cases) EXPECT_EQ(Text(CharCliAgentGetName(c.agent)), c.name) << c.agent;
    CharCliResetPerConnection(Context());  // the override goes with the connection
    ASSERT_TRUE(Join(1, 10, u"Me"));
    EXPECT_EQ(Text(CharCliAgentGetName(10)), Coded(2729, u"Me"));  // the player row
}

TEST_F(CharCliPlayerTest, CompositeEnumerationSkipsHiddenPartsWhileTheCursorAdvances) {
    ASSERT_TRUE(m_conn.Receive(0x56, {3u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, u"n"}));
    ASSERT_TRUE(m_conn.Receive(0x57, {3u, FakeGameWords({100, 101, 102})}));
    FakeAgentAdd(11, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 3, {0, 0, 0, 0}, TEAM);
    ASSERT_TRUE(m_conn.Receive(0x9f, {13u, 11u, 0x2u}));  // hides part 1
    uint32_t cursor = 0, id = 0;
    ASSERT_EQ(CharCliCharacterEnumCompositeData(11, &cursor, &id), 1u);
    EXPECT_EQ(id, 100u);
    ASSERT_EQ(CharCliCharacterEnumCompositeData(11, &cursor, &id), 1u);
    EXPECT_EQ(id, 102u);
    EXPECT_EQ(cursor, 3u);
    EXPECT_EQ(CharCliCharacterEnumCompositeData(11, &cursor, &id), 0u);
    EXPECT_EQ(CharCliAgentGetLevel(11), 8u);
}

// A definition is its class's row; the views' query answers null where the class query would
// fail: another base, an NPC index or player id past its table.
TEST_F(CharCliPlayerTest, DefinitionsAsTheViewsReadThem) {
    ASSERT_TRUE(m_conn.Receive(0x56, {3u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, u"n"}));
    ASSERT_TRUE(Join(2, 12, u"You"));
    EXPECT_EQ(CharCliGetDefinition(CHAR_CLASS_MONSTER_BASE + 3), CharCliClassGetRecord(CHAR_CLASS_MONSTER_BASE + 3));
    EXPECT_EQ(CharCliGetDefinition(CHAR_CLASS_PLAYER_BASE + 2), CharCliClassGetRecord(CHAR_CLASS_PLAYER_BASE + 2));
    for (uint32_t definition : {CHAR_CLASS_MONSTER_BASE + 4, CHAR_CLASS_PLAYER_BASE + 0x100, 0x10000003u, 3u})
        EXPECT_EQ(CharCliGetDefinition(definition), nullptr) << std::hex << definition;
}

// The server names a character's class before its row and may never send the row; agent ids
// reach the getters from its values (an item's owner) too. Every getter answers such an agent
// in the unknown forms: the unknown agent's name, level 0, model file 0, a record of zeros,
// no composite parts, and the relation its class base gives (none for no character).
TEST_F(CharCliPlayerTest, UndescribedClassesReadAsUnknown) {
    Context()->playerTeamToken = TEAM;
    ASSERT_TRUE(m_conn.Receive(0x56, {3u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, u"n"}));  // NPC rows 0..3
    ASSERT_TRUE(m_conn.Receive(0x3c, {5u, 1u, 0u}));  // player rows 0..5, none joined
    constexpr uint32_t NOT_A_CHARACTER = 0x10000005;
    constexpr uint32_t ITEM_DEF = 4;  // the item client's agents, made here without an object
    AgentRegisterDef(ITEM_DEF, [](uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void** userValue, float*,
                                  uint32_t*) {
        *notify = [](const AgentNotifyRecord*) {};
        *userValue = nullptr;
    });
    const struct {
        const char* name;
        uint32_t agent, def, charClass, relation;
        bool rowExists;  // a grown row: its files are its zeros
    } cases[] = {
        {"NPC row never sent", 20, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 9, CHAR_RELATION_NPC, false},
        {"player past the table", 21, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 0x300, CHAR_RELATION_ALLY, false},
        {"player row never joined", 22, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 5, CHAR_RELATION_ALLY, true},
        {"neither base", 23, TV_AGENTDEF_CHAR, NOT_A_CHARACTER, CHAR_RELATION_NPC, false},
        {"no character", 24, ITEM_DEF, 0, CHAR_RELATION_NONE, false},
        {"no agent", 25, 0, 0, CHAR_RELATION_NONE, false},
    };
    const std::u16string unknown = TextCode(3);
    const uint32_t zeros[8] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.def) FakeAgentAdd(c.agent, c.def, c.charClass, {0, 0, 0, 0}, TEAM);
        EXPECT_EQ(Text(CharCliAgentGetName(c.agent)), unknown);
        EXPECT_EQ(CharCliAgentGetLevel(c.agent), 0u);
        EXPECT_EQ(CharCliAgentGetModelFileId(c.agent), 0u);
        EXPECT_TRUE(std::equal(zeros, zeros + 8, CharCliCharacterGetRecord(c.agent)));
        EXPECT_TRUE(std::equal(zeros, zeros + 8, CharCliCharacterGetBaseRecord(c.agent)));
        uint32_t cursor = 0, id = 0;
        EXPECT_EQ(CharCliCharacterEnumCompositeData(c.agent, &cursor, &id), 0u);
        EXPECT_EQ(CharCliAgentGetRelation(c.agent), c.relation);
        if (c.charClass) {
            const uint32_t* files = CharCliClassGetFiles(c.charClass);
            EXPECT_EQ(files != nullptr, c.rowExists);
            if (files) {
                EXPECT_EQ(files[0], 0u);
            }
        }
    }
}

TEST_F(CharCliPlayerTest, AccountNameRecordNeedsItsFirstMessageOnce) {
    CLogCapture log;
    EXPECT_FALSE(FakeGameConn().Receive(0x31, {u"late"}));  // a failed handler ends its connection
    EXPECT_FALSE(FakeGameConn().Receive(0x32, {1u, 2u, 3u, 4u, 5u, 6u}));
    EXPECT_EQ(CharCliGetAccountNameRecord(), nullptr);
    ASSERT_TRUE(m_conn.Receive(0x30, {u"acct", 1u, 2u, 3u, 4u, 5u, 6u}));
    EXPECT_FALSE(FakeGameConn().Receive(0x30, {u"again", 9u, 9u, 9u, 9u, 9u, 9u}));
    std::vector<std::string> lines = log.Take();
    for (const char* text :
         {"2 CharCliRecv31: no account-name record yet", "2 CharCliRecv32: no account-name record yet",
          "2 CharCliRecv30: the account-name record came twice"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    const CharCliAccountName* record = CharCliGetAccountNameRecord();
    EXPECT_EQ(Text(record->name), u"acct");
    EXPECT_EQ(record->values[5], 6u);
    ASSERT_TRUE(m_conn.Receive(0x31, {u""}));
    EXPECT_EQ(Text(record->name), u"");  // empty, not null
    ASSERT_TRUE(m_conn.Receive(0x32, {7u, 8u, 9u, 10u, 11u, 12u}));
    EXPECT_EQ(record->values[0], 7u);
}

TEST_F(CharCliPlayerTest, ControlledQueries) {
    float facing[2] = {5, 5};
    EXPECT_EQ(CharCliGetControlledFacing(facing), facing);
    EXPECT_EQ(facing[0], 0.0f);
    EXPECT_EQ(facing[1], 0.0f);
    CharCliChar* controlled = AddControlled(7, {0, 0, 0, 0});
    ASSERT_NE(controlled, nullptr);
    EXPECT_EQ(CharCliControlledHadRecentInput(), 0u);
    controlled->Stop();  // input at the agent clock's now
    FakeAgentAdvance(2499);
    EXPECT_EQ(CharCliControlledHadRecentInput(), 1u);
    FakeAgentAdvance(1);
    EXPECT_EQ(CharCliControlledHadRecentInput(), 0u);
}

}  // namespace
