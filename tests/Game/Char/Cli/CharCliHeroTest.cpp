// Professions and heroes through the protocol's stubs.
#include <algorithm>
#include <string>

#include "CharCliFixture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Const/ConstAgent.h"
#include "support/LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

class CharCliHeroTest : public CharCliFixture {
protected:
    // 0x73: hero, level, A, B, C, D, words, E, disabled.
    bool Pool(uint32_t hero, uint32_t level) {
        return m_conn.Receive(0x73, {hero, level, 1u, 2u, 3u, 4u, FakeGameWords({7, 8}), 5u, 0u});
    }
    // The log's error lines past the message layer's own.
    static Lines Errors(CLogCapture& log) {
        Lines lines = log.Take();
        lines.erase(
            std::remove_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("DispatchStream") != std::string::npos; }),
            lines.end());
        return lines;
    }
};

TEST_F(CharCliHeroTest, ProfessionsAndTheirSecondaryBits) {
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(5), 11u);
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(5), 11u);
    EXPECT_FALSE(CharCliAgentHasProfession(5, 11));
    ASSERT_TRUE(m_conn.Receive(0xb7, {5u, 2u, 3u, 7u}));
    ASSERT_TRUE(m_conn.Receive(0xb6, {5u, 0x14u}));
    ASSERT_TRUE(m_conn.Receive(0xb7, {5u, 2u, 4u, 0u}));
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(5), 2u);
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(5), 4u);
    EXPECT_EQ(CharCliAgentGetSecondaryProfessionBits(5), 0x14u);
    EXPECT_EQ(CharCliAgentGetProfessionFlag(5), 0u);
    EXPECT_TRUE(CharCliAgentHasProfession(5, 4));
    ASSERT_TRUE(m_conn.Receive(0xf8, {5u}));
    EXPECT_EQ(CharCliAgentGetSecondaryProfessionBits(5), 0u);
    CLogCapture log;
    ASSERT_TRUE(m_conn.Receive(0xb6, {6u, 3u}));  // logged; the connection stays
    EXPECT_EQ(Errors(log),
              Lines{"2 OnProfessionSecondaryBits (agent 6, secondaryBits 3): Agent not found in sort array"});
}

TEST_F(CharCliHeroTest, HeroErrorsAreLoggedAndIgnored) {
    ASSERT_TRUE(Pool(3, 10));
    ASSERT_TRUE(m_conn.Receive(0x72, {3u, 40u, 1u, 2u}));
    CLogCapture log;
    struct Case {
        uint32_t id;
        FakeGameFields fields;
        const char* line;
    } cases[] = {
        {0x73,
         {3u, 11u, 0u, 0u, 0u, 0u, FakeGameWords({}), 0u, 0u},
         "2 HeroDataAdd (hero 3, level 11): Hero already added"},
        {0x72, {3u, 40u, 5u, 6u}, "2 HeroActivate (hero 3, agent 40, inventoryId 5, aiMode 6): Hero already activated"},
        {0x75, {41u}, "2 HeroDeactivate (agent 41): Hero not activated"},
        {0x76, {9u}, "2 HeroDisable (hero 9): Hero not in hero pool"},
        {0x77, {9u}, "2 HeroEnable (hero 9): Hero not in hero pool"},
        {0x66,
         {41u, 1.5f, -2.0f, 0u},
         "2 CommandMoveToPoint (agent 41, point 1.500000, -2.000000): Hero not activated"},
    };
    for (const Case& c : cases) {
        CallLogTake();
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields)) << std::hex << c.id;
        EXPECT_EQ(Errors(log), Lines{c.line});
        EXPECT_EQ(CallLogTake(), Lines{});  // nothing posted
    }
}

TEST_F(CharCliHeroTest, ActivationAndDeactivation) {
    ASSERT_TRUE(Pool(3, 10));
    EXPECT_EQ(CharCliHeroGet(3)->wordCount, 2u);
    ASSERT_TRUE(m_conn.Receive(0x72, {3u, 40u, 1u, 2u}));
    EXPECT_EQ(CharCliHeroGet(3)->agent, 40u);
    EXPECT_EQ(CharCliHeroCount(), 1u);
    EXPECT_EQ(CharCliHeroDataCount(), 1u);
    EXPECT_EQ(CharCliHeroGetLimit(), 7u);  // the party's hero slots; no message lowers it
    EXPECT_EQ(std::u16string(CharCliAgentGetName(40)), std::u16string(TextCode(ConstHeroGetClientData(3)->nameText)));
    ASSERT_TRUE(m_conn.Receive(0x9f, {37u, 40u, 12u}));  // the hero's level
    EXPECT_EQ(CharCliHeroGet(3)->level, 12u);
    ASSERT_TRUE(m_conn.Receive(0x66, {40u, 1.5f, -2.0f, 3u}));
    EXPECT_EQ(CharCliHeroFind(40)->moveX, 1.5f);
    // Deactivation posts the row as it was, so listeners still see hero and agent.
    g_fakeCharNeighbours.payloadWords = 2;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x75, {40u}));
    EXPECT_EQ(CallLogTake(), Lines{"FrameBroadcastMsg(0x1000003b)"});
    EXPECT_EQ(g_fakeCharNeighbours.payload[0], 3u);
    EXPECT_EQ(g_fakeCharNeighbours.payload[1], 40u);
    EXPECT_EQ(CharCliHeroFind(40), nullptr);
    EXPECT_EQ(CharCliHeroGet(3)->agent, 0u);
    EXPECT_EQ(CharCliHeroCount(), 0u);
    EXPECT_EQ(CharCliHeroDataCount(), 1u);
    g_fakeCharNeighbours.payloadWords = 0;
    // Enabling an enabled hero posts again.
    ASSERT_TRUE(m_conn.Receive(0x77, {3u}));
    ASSERT_TRUE(m_conn.Receive(0x77, {3u}));
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x1000003d)", "FrameBroadcastMsg(0x1000003d)"}));
}

// The player's look on a hero: what the own inventory's agent wears in slots 2 to 6 (the
// model file with the material byte above it, and the colour), the body costume (slot 7) and
// the hat (slot 8) over them when the player shows them, and the player's name.
TEST_F(CharCliHeroTest, AHeroWearsThePlayersLook) {
    ASSERT_TRUE(Pool(3, 10));
    g_fakeCharNeighbours.playerId = 2;
    FakeAgentAdd(20, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {0, 0, 0, 0}, TEAM);
    ASSERT_TRUE(m_conn.Receive(0x59, {2u, 20u, 0u, 0u, 0u, 0u, u"Bo"}));
    ASSERT_TRUE(m_conn.Receive(0xb7, {20u, 3u, 0u, 0u}));  // primary profession 3
    g_fakeCharNeighbours.inventoryId = 9;
    for (uint32_t slot = 2; slot <= 6; ++slot)
        g_fakeCharNeighbours.equipped[slot] = {0x110 + slot, 0, (uint8_t)slot, (uint16_t)(0x20 + slot), 0, 0, 0};
    // The costumes' own values name body set 2 and hat set 3 (the authored tables).
    g_fakeCharNeighbours.equipped[7] = {0x3043, 0, 9, 0x99, 0, 0, 0};
    g_fakeCharNeighbours.equipped[8] = {0x5020, 0, 7, 0x77, 0, 0, 0};
    struct Case {
        const char* name;
        uint32_t visibility;
        uint32_t look[5];
        uint32_t colours[5];
    } cases[] = {
        {"own equipment", 0, {0x20112, 0x30113, 0x40114, 0x50115, 0x60116}, {0x22, 0x23, 0x24, 0x25, 0x26}},
        // Profession 3 reads column 2: body pieces 3, 1, 0, 2 on slots 2, 3, 5, 6; the hat on 4.
        {"costume shown", 0x50, {0x9304B, 0x93049, 0x75022, 0x93048, 0x9304A}, {0x99, 0x99, 0x77, 0x99, 0x99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Context()->visibilityFlags = c.visibility;
        CharCliHeroSetLook(3, 0x44);
        const CharCliHeroData* data = CharCliHeroGet(3);
        EXPECT_EQ(data->lookFlags, 0x44u);
        EXPECT_EQ(std::vector<uint32_t>(data->look, data->look + 5), std::vector<uint32_t>(c.look, c.look + 5));
        EXPECT_EQ(std::vector<uint32_t>(data->lookColours, data->lookColours + 5),
                  std::vector<uint32_t>(c.colours, c.colours + 5));
        EXPECT_EQ(std::u16string(data->name), u"Bo");
    }
    // Look flags 0: the hero's own look again.
    CharCliHeroSetLook(3, 0);
    EXPECT_EQ(CharCliHeroGet(3)->lookFlags, 0u);
    EXPECT_EQ(CharCliHeroGet(3)->look[0], 0u);
    EXPECT_EQ(CharCliHeroGet(3)->lookColours[4], 0u);
    // Without an own inventory only the flags change; a hero not pooled is logged.
    g_fakeCharNeighbours.inventoryId = 0;
    CharCliHeroSetLook(3, 0x45);
    EXPECT_EQ(CharCliHeroGet(3)->lookFlags, 0x45u);
    EXPECT_EQ(CharCliHeroGet(3)->look[0], 0u);
    CLogCapture log;
    CharCliHeroSetLook(9, 1);
    EXPECT_EQ(Errors(log), Lines{"2 HeroSetLook (hero 9): Hero not in hero pool"});
}

// The look from the player's composite summary, then 0x1f (in an outpost) and 0x56 {hero, a + 1}.
TEST_F(CharCliHeroTest, SetLookAndSendTakesThePlayersAppearance) {
    ASSERT_TRUE(Pool(3, 10));
    g_fakeCharNeighbours.mapType = 0;
    g_fakeCharNeighbours.appearance = 0x1234;
    m_conn.Sent();
    CharCliHeroSetLookAndSend(3, 5);
    EXPECT_EQ(CharCliHeroGet(3)->lookFlags, 0x1234u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x1fu);
    EXPECT_EQ(sent[1].id, 0x56u);
    EXPECT_EQ(FakeGameDescribe(sent[1].fields), FakeGameDescribe({3u, 6u}));
}

TEST_F(CharCliHeroTest, HeroesTheTablesDoNotKnowAreDropped) {
    CLogCapture log;
    for (uint32_t hero : {0u, HEROES}) {
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(0x73, {hero, 1u, 0u, 0u, 0u, 0u, FakeGameWords({}), 0u, 0u}));
    }
    FakeGameConn conn;
    EXPECT_FALSE(conn.Receive(0x72, {4u, 40u, 0u, 0u}));  // activation of a hero not pooled
    EXPECT_EQ(CharCliHeroFind(40), nullptr);
}

}  // namespace
