// What a character's effects and attacks make beyond its own view: the floating texts of
// effects 4 and 5, the ghost of effect 9 and the world ghost of effect 10 (made by the ghost
// module from the effect table's model file), and the projectile of action 11 (made by the
// projectile module at the hit point).
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"
#include "Game/AgentView/AvProj.h"
#include "Game/Const/ConstAgent.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvProj.h"

namespace {

// The first effect of the table with a model file.
uint32_t EffectWithFile() {
    for (uint32_t effect = 0; effect < EFFECTS; ++effect)
        if (ConstEffectGet(effect)->file) return effect;
    return EFFECTS;
}

std::u16string EffectPath(uint32_t effect) {
    char16_t path[3];
    MakeArchiveFilePath(ConstEffectGet(effect)->file, path);
    return std::u16string(path, 2);
}

class AvCharShotTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvGhostReset();
        g_fakeAvProjProfile.clear();
        m_effect = EffectWithFile();
        ASSERT_LT(m_effect, EFFECTS);
    }
    uint32_t m_effect = EFFECTS;
};

TEST_F(AvCharShotTest, FloatingTextsCarryTheirTextColourAndPlace) {
    struct Case {
        int32_t kind;  // -1: effect 4
        uint32_t color;
    };
    const Case cases[] = {{-1, 0xFF00FF00}, {0, 0xFF0000FF}, {1, 0xFFFF0000},
                          {2, 0xFFFADC46}, {3, 0xFF7D6E96}, {9, 0xFFFFFFFF}};
    Make(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.kind < 0) AvCharFloatText(6, 37);
        else AvCharFloatTextColored(6, (uint32_t)c.kind, 37);
        Frame();
        std::vector<FakeAvNote> notes;
        for (const FakeAvNote& note : FakeAvTakeNotes())
            if (note.id == AV_NOTIFY_FLOAT_TEXT) notes.push_back(note);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].agent, 6u);
        EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{2, c.color, 8, 0}));
        EXPECT_EQ(FrameTestReadableText(notes[0].text.c_str()), c.kind < 0 ? "1149{37}" : "1150{37}");
    }
}

TEST_F(AvCharShotTest, AnEffectGhostIsMadeFromTheEffectsFileAimedAtItsTarget) {
    Make(6);
    Make(7, 1100, 0);
    g_fakeAvGhost.fileFlags = 0x200;  // a beam, which keeps its target
    AvCharEffectGhost(6, 7, m_effect);
    AvCharEffectGhost(6, 7, EFFECTS);  // past the table: nothing
    Frame();
    ASSERT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, EffectPath(m_effect));
    EXPECT_EQ(AvGhostTestNewest()->m_target, 7u);
}

TEST_F(AvCharShotTest, AWorldEffectStandsOnTheGroundForItsMagnitude) {
    FakeMapSetAltitude([](const MapPoint&) { return 40.0f; });
    EffectChar* effect = AvCharGlobalView()->QueueEffect(10);
    effect->w[1] = m_effect;
    effect->w[2] = W(300);
    effect->w[3] = W(-200);
    effect->w[4] = 3u << 24 | 20u << 16 | 0;
    Frame();
    ASSERT_EQ(AvGhostLiveCount(), 1u);
    IAgentView::CGhost* ghost = AvGhostTestNewest();
    EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, EffectPath(m_effect));
    EXPECT_EQ(ghost->m_pos[0], 300);
    EXPECT_EQ(ghost->m_pos[1], -200);
    EXPECT_EQ(ghost->m_pos[2], 40);
    EXPECT_EQ(ghost->m_agent, 0u);
}

TEST_F(AvCharShotTest, AProjectileFliesFromTheHitToTheTargetAndLandsWithItsKey) {
    AvChar* archer = Make(6, 1000, 0);
    Make(7, 1400, 0);
    AvCharAttack(6, 7, 0);
    const AvPosition target = {1400, 0, 0, 0};
    AvCharProjectile(6, &target, 0.5f, 77, m_effect);
    AvCharLandingCallback(6, 77, 5);
    Frame();
    EXPECT_EQ(g_fakeAvGhost.lastCreated, nullptr);  // parked until the hit
    for (int i = 0; i < 60 && !g_fakeAvGhost.lastCreated; ++i) Frame(0.02f);
    ASSERT_NE(g_fakeAvGhost.lastCreated, nullptr);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, EffectPath(m_effect));
    IAgentView::CTrigger* landed = archer->FindTrigger(AV_TRIG_LANDED);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ((uint32_t)landed->m_value, 77u);  // argument 1: the key
}

}  // namespace
