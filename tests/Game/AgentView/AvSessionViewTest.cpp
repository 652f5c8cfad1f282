// What the character views show of the server's word beside the fight: the name labels with
// their guild tags and colours, the bars tinted alike, the own party's members on the local
// side in game maps, and the impact ghost where a blow lands. The scripted game server speaks through
// the real character, guild and party clients.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSessionWorld.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t GUILD = 3;
constexpr uint32_t VALUE_GUILD = 30;  // the integer agent value of a character's guild
constexpr uint32_t PARTY = 5;
constexpr uint32_t COLOR_FRIEND = 0xFF00FF00;
constexpr uint32_t COLOR_DEAD = 0xFFA0A0A0;

FakeGameValue Guid(uint8_t first) { return FakeGameBytes(std::string(1, (char)first) + std::string(15, '\0')); }

// The guild record 0x120 of the guild with the tag "TAG".
bool SendGuild(FakeGameServer& server, uint32_t guild) {
    return server.Send(0x120, {guild, Guid(1), u"Guild", u"TAG", 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1u, 500u, 0u});
}

// The own party, built of these players.
bool SendOwnParty(FakeGameServer& server, std::initializer_list<uint32_t> players) {
    if (!server.Send(0x1d2, {PARTY})) return false;
    for (uint32_t player : players)
        if (!server.Send(0x1cb, {PARTY, player, 0u})) return false;
    return server.Send(0x1d3, {PARTY}) && server.Send(0x1b2, {PARTY, 0u});
}

uint32_t BarColor(const AvChar* view) { return IGrModelFromHandle(view->m_overhead.bar)->m_submodel[0].color; }

std::u16string Formatted(uint32_t code, const char16_t* name, const char16_t* tag) {
    if (tag) return TextCodeFormat(code, TEXT_PARAM_CODED1, name, TEXT_PARAM_STR2, tag, TEXT_PARAM_END);
    return TextCodeFormat(code, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
}

TEST(AvSessionView, CharactersPostTheirNamesWithGuildTagsInTheNameColourOfTheirBars) {
    EXPECT_IN_CHILD({
        CAvSession session;
        AvSessionMeet(session);
        FakeGameServer& server = session.Server();
        AvChar* hero = AvCharFind(AV_SESSION_HERO);
        AvChar* brute = AvCharFind(AV_SESSION_BRUTE);
        ASSERT_EQ(brute->m_allegiance, 1u);
        session.TakeNotes();

        // Labels for every character: each its name, in its colour, which its bar wears too.
        AvSetLabelFilterA(AV_TYPE_CHAR);
        std::vector<AvSessionNote> labels = session.TakeNotes(AV_NOTIFY_LABEL_ADDED);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].words[0], AV_SESSION_HERO);
        EXPECT_EQ(labels[0].text, std::u16string(CharCliAgentGetName(AV_SESSION_HERO)));
        EXPECT_EQ(labels[1].words[0], AV_SESSION_BRUTE);
        EXPECT_EQ(labels[1].text, std::u16string(CharCliAgentGetName(AV_SESSION_BRUTE)));
        EXPECT_EQ(labels[1].words[3], COLOR_FRIEND);
        uint32_t color = 0;
        AvCharGetNameColor(AV_SESSION_BRUTE, &color);
        EXPECT_EQ(color, COLOR_FRIEND);
        EXPECT_EQ(BarColor(brute), COLOR_FRIEND);

        // The hero joins a guild: its label takes the guild's tag at once.
        ASSERT_TRUE(SendGuild(server, GUILD));
        ASSERT_TRUE(FakeGameFightValue(server, VALUE_GUILD, AV_SESSION_HERO, GUILD));
        ASSERT_TRUE(server.Sync());
        session.Run(0.04f);
        std::vector<AvSessionNote> changed = session.TakeNotes(AV_NOTIFY_LABEL_CHANGED);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back().words[0], AV_SESSION_HERO);
        EXPECT_EQ(changed.back().text, Formatted(2067, CharCliAgentGetName(AV_SESSION_HERO), u"TAG"));
        EXPECT_EQ(std::u16string(hero->DisplayName()), changed.back().text);

        // The brute dies and leaves the labels of the living; pointed at, it shows its name in
        // the dead form, grey.
        ASSERT_TRUE(FakeGameFightStatus(server, AV_SESSION_BRUTE, FIGHT_STATUS_DEAD));
        ASSERT_TRUE(server.Sync());
        session.Run(0.1f);
        ASSERT_TRUE(brute->IsDead());
        session.TakeNotes();
        AvSelectSetHighlight(AV_SESSION_BRUTE);
        labels = session.TakeNotes(AV_NOTIFY_LABEL_ADDED);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].words[0], AV_SESSION_BRUTE);
        EXPECT_EQ(labels[0].text, Formatted(2027, CharCliAgentGetName(AV_SESSION_BRUTE), nullptr));
        EXPECT_EQ(labels[0].words[3], COLOR_DEAD);
        AvSelectSetHighlight(0);
        ASSERT_TRUE(FakeGameFightStatus(server, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(server.Sync());
        session.Run(0.1f);
        EXPECT_EQ(BarColor(brute), COLOR_FRIEND);  // raised in its colour
    });
}

TEST(AvSessionView, InOutpostsTheOwnGuildsTagTakesItsOwnText) {
    EXPECT_IN_CHILD({
        CAvSession session;
        FakeGameServer& server = session.Server();
        // The player alone in an outpost.
        ASSERT_TRUE(FakeGameFightInstance(server, AV_SESSION_PLAYER_ID, 0, AV_SESSION_MAP_OUTPOST));
        ASSERT_TRUE(server.Sync());
        session.EnterMap();
        ASSERT_TRUE(FakeGameFightPlayer(server, AV_SESSION_PLAYER_ID, AV_SESSION_HERO, u"Thorn"));
        ASSERT_TRUE(FakeGameFightAgent(server, AV_SESSION_HERO, 0x30000000 + AV_SESSION_PLAYER_ID, -60, 0));
        ASSERT_TRUE(SendGuild(server, GUILD));
        ASSERT_TRUE(server.Send(0x118, {GUILD, Guid(1), 3u}));  // the player's own guild
        ASSERT_TRUE(FakeGameFightValue(server, VALUE_GUILD, AV_SESSION_HERO, GUILD));
        ASSERT_TRUE(server.Sync());
        session.Run(0.04f);
        AvChar* hero = AvCharFind(AV_SESSION_HERO);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(std::u16string(hero->DisplayName()), Formatted(2068, CharCliAgentGetName(AV_SESSION_HERO), u"TAG"));
        uint32_t color = 0;
        AvCharGetNameColor(AV_SESSION_HERO, &color);
        EXPECT_EQ(color, 0xFF40FF40u);  // the own player in an outpost
    });
}

TEST(AvSessionView, InGameMapsTheOwnPartyIsTheLocalSide) {
    EXPECT_IN_CHILD({
        CAvSession session;
        AvSessionMeet(session);
        FakeGameServer& server = session.Server();
        AvChar* hero = AvCharFind(AV_SESSION_HERO);
        EXPECT_EQ(hero->m_viewFlags & AV_CHAR_PARTY, 0u);  // a player, but in no party yet

        ASSERT_TRUE(SendOwnParty(server, {AV_SESSION_PLAYER_ID}));
        ASSERT_TRUE(server.Sync());
        EXPECT_NE(hero->m_viewFlags & AV_CHAR_PARTY, 0u);
        // A party member in combat stance raises the alert behind the combat music.
        EXPECT_FALSE(AvManagerIsAlert());
        ASSERT_TRUE(FakeGameFightValueFrom(server, FIGHT_VALUE_ATTACK, AV_SESSION_HERO, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HIT, AV_SESSION_HERO, 0));
        ASSERT_TRUE(server.Sync());
        session.Run(0.7f);
        ASSERT_NE(hero->m_viewFlags & AV_CHAR_COMBAT, 0u);
        EXPECT_TRUE(AvManagerIsAlert());

        // Out of the party: no longer the local side, and the alert goes with it.
        ASSERT_TRUE(server.Send(0x1d0, {PARTY, AV_SESSION_PLAYER_ID}));
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(hero->m_viewFlags & AV_CHAR_PARTY, 0u);
        EXPECT_FALSE(AvManagerIsAlert());
    });
}

TEST(AvSessionView, ABlowRaisesItsImpactGhostWhereItLands) {
    EXPECT_IN_CHILD({
        CAvSession session;
        AvSessionMeet(session);
        FakeGameServer& server = session.Server();
        ASSERT_TRUE(FakeGameFightValueFrom(server, FIGHT_VALUE_ATTACK, AV_SESSION_HERO, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HIT, AV_SESSION_HERO, 0));
        ASSERT_TRUE(FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, AV_SESSION_BRUTE, AV_SESSION_HERO, -0.25f));
        ASSERT_TRUE(server.Sync());
        // The ghost's model is made from its file at the blow, not before.
        session.TakeModelFiles();
        const uint32_t impact = AvCharImpactGhostFile(0);
        session.Run(0.3f);
        std::vector<uint32_t> made = session.TakeModelFiles();
        EXPECT_EQ(std::count(made.begin(), made.end(), impact), 0);
        session.Run(0.4f);
        made = session.TakeModelFiles();
        EXPECT_EQ(std::count(made.begin(), made.end(), impact), 1);
    });
}

}  // namespace
