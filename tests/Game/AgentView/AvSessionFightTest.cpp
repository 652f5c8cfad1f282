// A fight from the scripted game server to what the player sees: the server's attack, blow,
// damage and knock-down reach the agent views through the character client, and the test
// reads the UI notifications and the health bar they give.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Gr/GrModel.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvSessionWorld.h"
#include "TvContentIds.h"
#include "support/InChild.h"

namespace {

// The health the creature's bar shows: the smaller of value and current value.
float Shown(const AvChar* view) {
    const AvCharStat& health = view->m_dataVisible.stat[AV_CHAR_STAT_HEALTH];
    return std::min(health.value, health.current);
}

TEST(AvSessionFight, AnAttacksDamageAndKnockDownLandAtTheBlow) {
    EXPECT_IN_CHILD({
        CAvSession session;
        AvSessionMeet(session);
        std::vector<AvSessionNote> created = session.TakeNotes(0x10000007);
        ASSERT_EQ(created.size(), 2u);
        EXPECT_EQ(created[0].words, (std::vector<uint64_t>{AV_SESSION_HERO}));
        EXPECT_EQ(created[1].words, (std::vector<uint64_t>{AV_SESSION_BRUTE}));
        session.TakeNotes();
        session.TakeSounds();
        AvChar* brute = AvCharFind(AV_SESSION_BRUTE);
        EXPECT_EQ(brute->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].maximum, 200u);
        EXPECT_FALSE(brute->m_barDrawn);  // full health, not pointed at

        // The hero swings at the brute; the blow takes a quarter of its health and throws it
        // down for two seconds. The server says it all at once.
        FakeGameServer& server = session.Server();
        ASSERT_TRUE(FakeGameFightValueFrom(server, FIGHT_VALUE_ATTACK, AV_SESSION_HERO, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HIT, AV_SESSION_HERO, 0));
        ASSERT_TRUE(FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, AV_SESSION_BRUTE, AV_SESSION_HERO, -0.25f));
        ASSERT_TRUE(FakeGameFightFloat(server, FIGHT_FLOAT_KNOCK_DOWN, AV_SESSION_BRUTE, 0, 2.0f));
        ASSERT_TRUE(server.Sync());
        // The record knows at once; the bar waits for the blow, half the attack's second in.
        EXPECT_FLOAT_EQ(brute->m_data->stat[AV_CHAR_STAT_HEALTH].current, 0.75f);
        session.Run(0.3f);
        EXPECT_FLOAT_EQ(Shown(brute), 1.0f);
        EXPECT_TRUE(session.TakeNotes(0x1000000F).empty());
        EXPECT_EQ(brute->m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN, 0u);
        session.Run(0.4f);

        // The hero's damage floats over the brute, word by word: the agent, the colour of
        // damage to a non-foe, the source and the amount.
        std::vector<AvSessionNote> numbers = session.TakeNotes(0x1000000F);
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0].words,
                  (std::vector<uint64_t>{AV_SESSION_BRUTE, 0xFFFF8080, 0, 0, 0, 0, 0, 0, AV_SESSION_HERO, (uint32_t)-50, 0}));
        std::vector<AvSessionNote> taken = session.TakeNotes(0x1000000B);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].words, (std::vector<uint64_t>{50, 0}));
        // The bar drops to three quarters and shows; the brute lies knocked down.
        EXPECT_FLOAT_EQ(Shown(brute), 0.75f);
        EXPECT_FLOAT_EQ(brute->m_barShown, 0.75f);
        EXPECT_TRUE(brute->m_barDrawn);
        AvCharBarVertex expected[AV_CHAR_BAR_VERTICES];
        AvCharBarBuild(0.75f, false, expected);
        for (uint32_t i = 0; i < AV_CHAR_BAR_VERTICES; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(brute->m_bar[i].y, expected[i].y);
            EXPECT_FLOAT_EQ(brute->m_bar[i].fillU, expected[i].fillU);
        }
        // This frame's ground list holds the brute's bar (the hero's own has none), no marker.
        const std::vector<HGrModel>& ground = session.Ground();
        auto shown = [&](HGrModel model) {
            return std::count_if(ground.begin(), ground.end(), [&](HGrModel handed) {
                return IGrModelFromHandle(handed) == IGrModelFromHandle(model);
            });
        };
        EXPECT_EQ(shown(brute->m_overhead.bar), 1);
        ASSERT_NE(brute->m_overhead.marker, nullptr);
        EXPECT_EQ(shown(brute->m_overhead.marker), 0);
        EXPECT_NE(brute->m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN, 0u);
        // The blow sounded once, at the brute.
        std::vector<AvSessionSound> sounds = session.TakeSounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_NE(sounds[0].fileId, 0u);
    });
}

}  // namespace
