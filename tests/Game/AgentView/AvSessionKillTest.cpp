// A kill and a resurrection from the scripted game server: the player's target goes to the
// server as 0xc1, the killing blow sounds as one, the creature falls when it lands and rises
// when the server lifts its death; the notifications say so to the interface.
#include <gtest/gtest.h>

#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvSessionWorld.h"
#include "Game/AgentView/AvSound.h"
#include "support/InChild.h"

namespace {

TEST(AvSessionKill, AKillingBlowFellsTheTargetAndTheServersWordRaisesIt) {
    EXPECT_IN_CHILD({
        CAvSession session;
        AvSessionMeet(session);
        FakeGameServer& server = session.Server();
        AvChar* brute = AvCharFind(AV_SESSION_BRUTE);
        session.TakeNotes();
        session.TakeSounds();

        // The player picks the brute: the server and the interface hear of it once.
        ASSERT_TRUE(FakeGameFightFollow(server, AV_SESSION_BRUTE, true));
        ASSERT_TRUE(server.Sync());
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(0xc1, &sent));
        EXPECT_EQ(sent.fields, (FakeGameFields{AV_SESSION_BRUTE, 0u}));
        std::vector<AvSessionNote> targets = session.TakeNotes(0x10000020);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].words, (std::vector<uint64_t>{AV_SESSION_BRUTE, 1, 0, 0, AV_SESSION_BRUTE, 1}));

        // The killing blow: all its health, and its death with it.
        ASSERT_TRUE(FakeGameFightValueFrom(server, FIGHT_VALUE_ATTACK, AV_SESSION_HERO, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HIT, AV_SESSION_HERO, 0));
        ASSERT_TRUE(FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, AV_SESSION_BRUTE, AV_SESSION_HERO, -1.0f));
        ASSERT_TRUE(FakeGameFightStatus(server, AV_SESSION_BRUTE, FIGHT_STATUS_DEAD));
        ASSERT_TRUE(server.Sync());
        session.Run(0.3f);
        EXPECT_FALSE(brute->IsDead());  // not before the blow lands
        EXPECT_TRUE(session.TakeNotes(0x10000009).empty());
        session.Run(0.4f);

        std::vector<AvSessionNote> numbers = session.TakeNotes(0x1000000F);
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0].words, (std::vector<uint64_t>{AV_SESSION_BRUTE, 0xFFFF8080, 0, 0, 0, 0, 0, 0,
                                                           AV_SESSION_HERO, (uint32_t)-200, 0}));
        std::vector<AvSessionNote> status = session.TakeNotes(0x10000009);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].words, (std::vector<uint64_t>{AV_SESSION_BRUTE, FIGHT_STATUS_DEAD, FIGHT_STATUS_DEAD}));
        EXPECT_TRUE(brute->IsDead());
        EXPECT_EQ(brute->m_animation, 62u);  // dying
        EXPECT_FALSE(brute->m_barDrawn);     // the dead keep no bar
        // The impact sounds once, as the killing blow.
        std::vector<AvSessionSound> sounds = session.TakeSounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_NE(sounds[0].fileId, 0u);
        EXPECT_EQ(sounds[0].params, (std::vector<std::pair<uint32_t, int32_t>>{{AV_SOUND_PARAM_SECOND, 1}}));
        // A friendly target stays picked when it dies: nothing more goes to the server.
        EXPECT_EQ(AvSelectGetManual(), AV_SESSION_BRUTE);

        // The server lifts the death (and gives back its health).
        ASSERT_TRUE(FakeGameFightStatus(server, AV_SESSION_BRUTE, 0));
        ASSERT_TRUE(server.Sync());
        session.Run(0.1f);
        status = session.TakeNotes(0x10000009);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].words, (std::vector<uint64_t>{AV_SESSION_BRUTE, 0, FIGHT_STATUS_DEAD}));
        EXPECT_FALSE(brute->IsDead());
        EXPECT_EQ(brute->m_animation, 34u);  // rising
        EXPECT_TRUE(session.TakeSounds().empty());
        ASSERT_TRUE(server.Sync());
        // The selection, then the start of the death and the resurrection: each of those
        // refreshes the target's roles, taking it away and giving it back.
        size_t targetMessages = 0;
        for (const FakeGameMessage& message : server.Log()) targetMessages += message.id == 0xc1;
        EXPECT_EQ(targetMessages, 5u);
    });
}

}  // namespace
