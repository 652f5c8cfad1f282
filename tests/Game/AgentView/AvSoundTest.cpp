// The agent sounds and the combat music, as the sound system hears them.
#include <algorithm>

#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvSound.h"
#include "support/fakes/FakeAvSound.h"

namespace {

class AvSound : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvSoundReset();
        AvMusicInit();  // again, on the fake's fresh record
        AvSoundInit();
    }
    // The lines that begin with `kind`.
    static std::vector<std::string> Of(const std::vector<std::string>& lines, const std::string& kind) {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind(kind, 0) == 0) out.push_back(line);
        return out;
    }
    const float m_at[3] = {10, 20, 30};
};

TEST_F(AvSound, FootstepKeyBySurfaceGaitAndFoot) {
    FakeAvModel model;
    g_fakeAvSound.modelSounds[{model.Handle(), AvSoundFootstepKey(239)}] = {u"last"};
    g_fakeAvSound.modelSounds[{model.Handle(), AvSoundFootstepKey(2)}] = {u"gait2"};
    AvSoundPlayFootstep(model.Handle(), 1, 10, 12, m_at, true);
    AvSoundPlayFootstep(model.Handle(), 0, 0, 1, m_at, false);  // gait 0 walks as gait 2
    AvSoundPlayFootstep(model.Handle(), 1, 10, 13, m_at, false);
    EXPECT_EQ(FakeAvSoundTake(), (std::vector<std::string>{"Play3d last 0x2041 10 20 30 0", "Play3d gait2 0x41 10 20 30 0"}));
    EXPECT_EQ(AvSoundFootstepKey(0), 0xD5197425u);
    EXPECT_EQ(AvSoundFootstepKey(1), 0xD51974AFu);
    EXPECT_EQ(AvSoundFootstepKey(2), 0xD5197636u);
    EXPECT_EQ(AvSoundFootstepKey(3), 0xD51976C0u);
}

// Several material bits: each as likely; the sound is held until its parameters are set.
TEST_F(AvSound, ImpactPicksOneMaterialBitAtRandom) {
    const std::string bit2 = "Play3d #230195 0x400001 10 20 30 50";
    const std::string bit8 = "Play3d #230197 0x400001 10 20 30 50";
    uint32_t twos = 0, eights = 0;
    for (int i = 0; i < 200; ++i) {
        AvSoundPlayImpact(nullptr, 1, 0x0A, m_at, 50, i == 0, false, false);
        std::vector<std::string> lines = FakeAvSoundTake();
        if (i == 0) {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[1], "Param 0xd2064289 1");
            EXPECT_EQ(lines[2], "Commit");
        }
        twos += lines[0] == bit2;
        eights += lines[0] == bit8;
    }
    EXPECT_EQ(twos + eights, 200u);
    EXPECT_GT(twos, 70u);
    EXPECT_GT(eights, 70u);
}

// More than 15 impacts within the window: the frequent-hit sound joins one time in six;
// after 12 s without impacts the window starts empty.
TEST_F(AvSound, FrequentHitSoundJoinsWhenBlowsRain) {
    const std::string frequent = "Play3d #78952 0x41";  // kind 2
    auto frequentPlays = [&](uint32_t impacts) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < impacts; ++i) {
            AvSoundPlayImpact(nullptr, 2, 0x1, m_at, 0, false, false, false);
            for (const std::string& line : FakeAvSoundTake()) count += line.rfind(frequent, 0) == 0;
        }
        return count;
    };
    EXPECT_EQ(frequentPlays(15), 0u);
    uint32_t joined = frequentPlays(600);
    EXPECT_GT(joined, 60u);
    EXPECT_LT(joined, 150u);
    FakeAgentAdvance(12000);
    EXPECT_EQ(frequentPlays(15), 0u);
    EXPECT_EQ(AvSoundHitRateTotal(), 15u);
}

TEST_F(AvSound, ProjectileParameterFromItsFlightTime) {
    const struct {
        float t;
        const char* param;
    } cases[] = {{0.3f, "Param 0xf604410c 100"}, {1.0f, "Param 0xf604410c 780"}};
    const float from[3] = {0, 0, 0}, to[3] = {100, 200, 0};
    for (const auto& c : cases) {
        AvSoundPlayProjectile(c.t, from, to, true);
        EXPECT_EQ(FakeAvSoundTake(),
                  (std::vector<std::string>{"Play3d #301114 0x402001 90 180 0 0", c.param, "Commit"}))
            << c.t;
    }
}

TEST_F(AvSound, EffectParamsTakeTheHighestBitOfB) {
    AvSoundPlayEffectParams(3, 0x24, 7, m_at, false);
    EXPECT_EQ(FakeAvSoundTake(), (std::vector<std::string>{"Play3d #276806 0x400001 10 20 30 0",
                                                           "Param 0x590ba63d 3", "Param 0x590bc47e 7",
                                                           "Param 0x590bc668 5", "Commit"}));
}

class AvMusic : public AvSound {
protected:
    // A party member of level 5 and a foe of level 3 near the focus point: intensity 0.6.
    void Foes() {
        g_fakeAv.allegiance = 1;
        AvChar* own = Make(5, 0, 0);
        own->m_viewFlags |= AV_CHAR_PARTY;
        own->m_dataVisible.level = 5;
        g_fakeAv.allegiance = 3;
        Make(6, 300, 0)->m_dataVisible.level = 3;
    }
    bool CombatStarted() {
        std::vector<std::string> lines = FakeAvSoundTake();
        return std::find(lines.begin(), lines.end(), "MusicMode 2 0") != lines.end();
    }
};

TEST_F(AvMusic, AlertWithIntensityStartsCombatWithinAFrame) {
    Foes();
    AvManagerAlertAddRef();
    AvMusicResetCalm();
    AvMusicUpdate(1.0f);
    EXPECT_FLOAT_EQ(AvMusicIntensity(), 0.6f);
    EXPECT_TRUE(CombatStarted());
    EXPECT_TRUE(AvMusicIsCombat());
    AvManagerAlertRelease();
}

// Without an alert combat ends 30 s after the last damage; once the intensity has fallen to
// 0.1 or less, 5 s after it.
TEST_F(AvMusic, CalmEndsCombat) {
    Foes();
    AvManagerAlertAddRef();
    AvMusicResetCalm();
    AvMusicUpdate(1.0f);
    ASSERT_TRUE(AvMusicIsCombat());
    AvManagerAlertRelease();
    AvMusicUpdate(28.0f);
    EXPECT_TRUE(AvMusicIsCombat());
    AvMusicUpdate(1.0f);  // 30 s since the damage
    EXPECT_FALSE(AvMusicIsCombat());
    FakeAvSoundTake();

    AvManagerAlertAddRef();
    AvMusicResetCalm();
    AvMusicUpdate(1.0f);
    ASSERT_TRUE(AvMusicIsCombat());
    AvCharDestroy(6);  // the foe is gone: intensity 0
    AvMusicUpdate(1.0f);
    EXPECT_EQ(AvMusicIntensity(), 0.0f);
    EXPECT_TRUE(AvMusicIsCombat());
    AvMusicUpdate(2.9f);
    EXPECT_TRUE(AvMusicIsCombat());
    AvMusicUpdate(0.1f);  // 5 s
    EXPECT_FALSE(AvMusicIsCombat());
    AvManagerAlertRelease();
}

TEST_F(AvMusic, MusicIdsAbove22DoNothing) {
    AvMusicSet(23);
    EXPECT_TRUE(FakeAvSoundTake().empty());
    AvMusicSet(22);
    EXPECT_EQ(FakeAvSoundTake(), (std::vector<std::string>{"MusicMode 0 0x3000074b"}));
}

}  // namespace
