// A character's footsteps and the ghosts of its surroundings: the sequence's foot-down events
// become steps for the views whose steps are heard; a step sounds by the surface under the
// foot and the gait, rattles the armour worn, lays a footprint and, under the controlled
// character, kicks up a ghost on some grounds; going into water splashes and leaves a ripple;
// effect ghosts take the effect's file, and skills ask for their files ahead.
#include <algorithm>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvFootprintTestHooks.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"
#include "Game/AgentView/AvSound.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSnd.h"
#include "support/fakes/FakeAvSound.h"

using IAgentView::CGhost;
using IAgentView::CTrigger;

namespace {

constexpr float LEFT_DOWN = 0.2f, RIGHT_DOWN = 0.7f;

std::u16string PathOf(uint32_t file) {
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    return std::u16string(path, 2);
}

class AvCharStepTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvGhostReset();
        FakeAvSndReset();
        FakeAvSoundReset();
        s_surface = 0;
        FakeMapSetSurface([](const MapPoint&) { return s_surface; });
    }
    void TearDown() override {
        FakeAvSoundReset();
        CAvCharTest::TearDown();
    }

    // A view whose walk (code 17) puts the left foot down at 0.2 s and the right at 0.7 s.
    AvChar* Walker(uint32_t agent, uint32_t playerId = 0, float x = 1000) {
        AvChar* view = Make(agent, x, 0, playerId);
        m_models.emplace_back(new FakeAvModel);
        Dress(view, m_models.back().get(), {{2, 1.0f, {}}, {17, 1.0f, {{2, LEFT_DOWN}, {6, RIGHT_DOWN}}}});
        return view;
    }

    // Every footstep key of the model names its table index ("k<index>").
    static void NameEveryStep(HModel model) {
        for (uint32_t i = 0; i < AV_SOUND_FOOTSTEP_KEYS; ++i) {
            std::string name = "k" + std::to_string(i);
            g_fakeAvSound.modelSounds[{model, AvSoundFootstepKey(i)}] = {std::u16string(name.begin(), name.end())};
        }
    }

    // The files the step sounds played, in order ("k<index>" or "#<archive id>").
    static std::vector<std::string> Played() {
        std::vector<std::string> files;
        for (const std::string& line : FakeAvSoundTake())
            if (line.rfind("Play3d ", 0) == 0) files.push_back(line.substr(7, line.find(' ', 7) - 7));
        return files;
    }

    static std::vector<std::pair<uint32_t, float>> Steps(AvChar* view) {
        std::vector<std::pair<uint32_t, float>> steps;
        for (CTrigger* t = view->m_triggerList.Head(); t; t = view->m_triggerList.Next(t))
            if (t->m_type == AV_TRIG_FOOTSTEP)
                steps.push_back({(uint32_t)t->m_value, t->DueTime() - (float)AvTriggerGetClock()});
        return steps;
    }

    static uint32_t s_surface;
    std::vector<std::unique_ptr<FakeAvModel>> m_models;
};

uint32_t AvCharStepTest::s_surface;

TEST_F(AvCharStepTest, FootDownEventsBecomeStepsOnlyWhereTheStepsAreHeard) {
    struct Case {
        const char* name;
        uint32_t map, viewFlags;
        bool heard;
    } cases[] = {
        {"game map, the player's side", 1, AV_CHAR_PARTY, true},
        {"game map, the own character alone", 1, AV_CHAR_OWN, false},
        {"outpost, the own character", 0, AV_CHAR_OWN, true},
        {"outpost, the side alone", 0, AV_CHAR_PARTY, false},
    };
    uint32_t agent = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AvChar* view = Walker(++agent);
        g_fakeAv.mapType = c.map;
        view->m_viewFlags = c.viewFlags;
        view->PlayAnimation(17);
        view->ApplySequenceChange();
        std::vector<std::pair<uint32_t, float>> want;
        if (c.heard) want = {{0, LEFT_DOWN}, {1, RIGHT_DOWN}};
        EXPECT_EQ(Steps(view), want);
        // A new sequence takes the steps of the old one away.
        view->PlayAnimation(2);
        view->ApplySequenceChange();
        EXPECT_TRUE(Steps(view).empty());
    }
}

class AvCharStepGaitTest : public AvCharStepTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        AvCharStepTest::TearDown();
        g_fakeAvCharCli.definitions.clear();
    }
};

// The gait is the primary profession, or without one the definition's when it has its own.
TEST_P(AvCharStepGaitTest, AWalkCyclePlaysTheStepsOfTheGroundUnderTheFeetAndLeavesFootprints) {
    const bool fromDefinition = GetParam();
    if (fromDefinition) g_fakeAvCharCli.definitions[0x20000001] = {0, 0, 0, 0, 0x2030, 3, 0, 1};
    AvChar* view = Walker(5);
    view->m_viewFlags |= AV_CHAR_PARTY;
    view->m_dataVisible.primary = fromDefinition ? 0 : 3;  // the gait the step sounds go by
    s_surface = 44;                   // tile kind 11
    NameEveryStep(view->m_model);
    FakeAgent* agent = FakeAgentGet(5);
    agent->move[0] = 100;
    auto walk = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            agent->position.x += 1;
            Frame();
        }
    };
    walk(2);
    ASSERT_EQ(view->m_animation, 17u);
    FakeAvSoundTake();
    walk(80);
    // Left (index 204) then right (205) of tile 11, gait 3, once each in the first second;
    // nobody controls this view: no ghost, and bare feet rattle nothing.
    std::vector<std::string> played = Played();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0], "k204");
    EXPECT_EQ(played[1], "k205");
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    ASSERT_EQ(AvFootprintTestCellCount(), 1u);
    AvFootprintCellInfo cell{};
    ASSERT_TRUE(AvFootprintTestCell(0, 0, &cell));
    EXPECT_EQ(cell.footprints, 2u);
}
INSTANTIATE_TEST_SUITE_P(PrimaryOrDefinition, AvCharStepGaitTest, ::testing::Bool());

TEST_F(AvCharStepTest, TheSurfaceDecidesTheSoundTheGhostAndTheFootprint) {
    struct Case {
        const char* name;
        uint32_t surface, viewFlags, mission;
        int32_t plane;
        bool controlled;
        const char* sound;
        uint32_t ghostFile;  // 0: none
        uint32_t footprints;
    } cases[] = {
        {"bare terrain counts as 4", 0, 0, 880, 0, true, "k0", 0x1A3F0, 1},
        {"an upper plane counts as 12", 0, 0, 880, 1, true, "k40", 0, 0},
        {"surface 24 kicks up its ghost", 24, 0, 880, 0, true, "k100", 0x1A3F1, 1},
        {"not under a controlled character", 24, 0, 880, 0, false, "k100", 0, 1},
        {"surface 28 leaves no print", 28, 0, 880, 0, true, "k120", 0, 0},
        {"shallow water", 44, AV_CHAR_IN_WATER, 880, 0, true, "k140", 0, 1},
        {"deep water", 44, AV_CHAR_IN_WATER | AV_CHAR_DEEP_WATER, 880, 0, true, "k160", 0, 1},
        {"a mission whose water is ground", 44, AV_CHAR_IN_WATER, 677, 0, true, "k200", 0x1A3F2, 1},
    };
    uint32_t agent = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each walker stands apart: a print near the last one is not laid again.
        ++agent;
        AvChar* view = Walker(agent, 0, 100.0f * (float)agent);
        Frame();
        NameEveryStep(view->m_model);
        AvFootprintCellInfo cell{};
        uint32_t printsBefore = AvFootprintTestCell(0, 0, &cell) ? cell.footprints : 0;
        s_surface = c.surface;
        view->m_viewFlags = c.viewFlags;
        view->m_plane = c.plane;
        view->SetControlled(c.controlled);
        view->m_velocity[0] = 100;
        view->m_velocity[1] = -50;
        g_fakeAv.missionId = c.mission;
        view->m_dataVisible.primary = 1;
        FakeAvSoundTake();
        g_fakeAvGhost.lastCreated = nullptr;
        view->Footstep(0);
        EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
        CGhost* ghost = AvGhostTestNewest();
        ASSERT_EQ(ghost != nullptr && g_fakeAvGhost.lastCreated, c.ghostFile != 0);
        if (c.ghostFile) {
            EXPECT_EQ(g_fakeAvGhost.lastCreated->path, PathOf(c.ghostFile));
            EXPECT_EQ(ghost->m_agent, 0u);  // stays where the foot kicked it up, ahead of the walker
            EXPECT_FLOAT_EQ(ghost->m_pos[0], view->m_pos[0] + 6);
            EXPECT_FLOAT_EQ(ghost->m_pos[1], view->m_pos[1] - 3);
            EXPECT_FALSE(ghost->m_triggers.IsEmpty());  // plays once and ends, never stays
            AvGhostDestroy(ghost);
        }
        uint32_t prints = AvFootprintTestCell(0, 0, &cell) ? cell.footprints : 0;
        EXPECT_EQ(prints - printsBefore, c.footprints);
        view->SetControlled(false);
    }
}

TEST_F(AvCharStepTest, TheArmourRattlesByTheMaterialOfItsTwoSlots) {
    struct Case {
        uint32_t slot3, slot2;
        uint32_t foot;
        const char* rattle;  // null: none
    } cases[] = {
        {0x10, 0, 0, "#230139"},     // plate (0x20) first
        {0x10, 0x800, 1, "#230128"},  // plate over mail (0x2), the other side
        {0, 0x800, 0, "#230040"},
        {0x4000, 0, 0, "#230106"},
        {0x8, 0x2000, 0, "#230073"},  // 0x40; 0x10 has no rattle
        {0, 0, 0, nullptr},           // bare
        {0x1, 0, 0, nullptr},
    };
    AvChar* view = Walker(7, 3);
    ASSERT_NE(view->m_composite, nullptr);
    FakeAvComposite* composite = FakeAvCompositeOf(view->m_composite);
    s_surface = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.slot3 << " " << c.slot2);
        composite->slotClassFlags[3] = c.slot3;
        composite->slotClassFlags[2] = c.slot2;
        FakeAvSoundTake();
        view->Footstep(c.foot);
        std::vector<std::string> want;  // the model names no step sound: only the rattle plays
        if (c.rattle) want.push_back(c.rattle);
        EXPECT_EQ(Played(), want);
    }
    // A creature's armour is its model file's.
    AvChar* creature = Walker(8);
    m_models.back()->fileFlags = 0x800;
    creature->Footstep(0);
    EXPECT_EQ(Played(), std::vector<std::string>{"#230040"});
}

TEST_F(AvCharStepTest, AHitSoundsTheArmourOfTheStruckBody) {
    AvChar* attacker = Walker(7, 3);
    AvChar* victim = Walker(8, 4, 1100);
    FakeAvComposite* composite = FakeAvCompositeOf(victim->m_composite);
    // What the impact plays on armour of these sound flags, asked directly.
    auto impactOn = [&](uint32_t flags) {
        FakeAvSoundTake();
        AvSoundPlayImpact(attacker->m_model, attacker->m_weaponSoundClass, flags, victim->m_pos, 0, false, false,
                          false);
        return Played();
    };
    const std::vector<std::string> plate = impactOn(0x20), bare = impactOn(0x8);
    ASSERT_FALSE(plate.empty());
    ASSERT_NE(plate, bare);
    for (uint32_t slot = 2; slot <= 6; ++slot) composite->slotClassFlags[slot] = 0x10;  // plate on every body slot
    FakeAvSoundTake();
    attacker->HitReaction(8, 0, 0);
    EXPECT_EQ(Played(), plate);
    for (uint32_t slot = 2; slot <= 6; ++slot) composite->slotClassFlags[slot] = 0;
    attacker->HitReaction(8, 0, 0);
    EXPECT_EQ(Played(), bare);
}

TEST_F(AvCharStepTest, GoingIntoWaterSplashesAndLeavesARippleThatEndsOnLeaving) {
    AvChar* swimmer = Walker(5);
    AvChar* other = Walker(6, 0);
    AvSetFocusAgent(5);  // the player controls it
    ASSERT_TRUE(swimmer->IsControlled());
    Frame();
    ASSERT_EQ(AvGhostLiveCount(), 0u);
    g_fakeAvLink.waterLevel = -10;  // both stand 10 below the surface now
    Frame();
    ASSERT_EQ(AvGhostLiveCount(), 2u);  // the controlled character's only
    CGhost* ripple = AvGhostFindWater(5);
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->m_agent, 5u);
    EXPECT_TRUE(ripple->m_flags & GHOST_FLAG_WATER_EFFECT);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->path, PathOf(0x1A3F5));
    EXPECT_EQ(g_fakeAvGhost.lastCreated->buildFlags & 0xA, 0xAu);
    EXPECT_EQ(AvGhostFindWater(6), nullptr);
    FakeAvGhostModel* rippleModel = g_fakeAvGhost.lastCreated;
    Frame();
    EXPECT_EQ(AvGhostFindWater(5), ripple);  // one splash for going in, not one a frame
    // The ripple walks with the swimmer and stills when it stops.
    FakeAgent* agent = FakeAgentGet(5);
    agent->move[0] = 100;
    agent->position.x += 1;
    Frame();
    EXPECT_EQ(rippleModel->sequence, 0x58EF8DB8u);
    agent->move[0] = 0;
    Frame();
    EXPECT_EQ(rippleModel->sequence, 0xC45A93E0u);
    g_fakeAvLink.waterLevel = 1e9f;
    Frame();
    EXPECT_EQ(AvGhostFindWater(5), nullptr);
    (void)other;
}

// Each water kind has its own splash and ripple.
TEST_F(AvCharStepTest, TheWaterKindChoosesTheSplashAndTheRipple) {
    AvChar* swimmer = Walker(5);
    AvSetFocusAgent(5);
    ASSERT_TRUE(swimmer->IsControlled());
    Frame();
    g_fakeAvLink.waterMode = 2;
    g_fakeAvGhost.preloads.clear();
    g_fakeAvLink.waterLevel = -10;
    Frame();
    EXPECT_EQ(g_fakeAvGhost.preloads, (std::vector<std::u16string>{PathOf(0x1A3F8), PathOf(0x1A3F9)}));
    g_fakeAvLink.waterLevel = 1e9f;
    g_fakeAvLink.waterMode = 0;
}

TEST_F(AvCharStepTest, AnEffectGhostTakesTheEffectsFileOrItsAlternative) {
    AvChar* view = Walker(5);
    struct Case {
        uint32_t effect;
        bool special;
        uint32_t file;
    } cases[] = {
        {3, false, ConstEffectGet(3)->file},
        {3, true, ConstEffectGet(3)->altFile},
        {4, true, ConstEffectGet(4)->file},  // no alternative: its own
    };
    ASSERT_NE(ConstEffectGet(3)->altFile, 0u);
    ASSERT_EQ(ConstEffectGet(4)->altFile, 0u);
    for (const Case& c : cases) {
        g_fakeAv.loginKindSpecial = c.special;
        g_fakeAvGhost.lastCreated = nullptr;
        view->AddGhostFromData(AvCharEffectRecord(c.effect), 0);
        ASSERT_NE(g_fakeAvGhost.lastCreated, nullptr);
        EXPECT_EQ(g_fakeAvGhost.lastCreated->path, PathOf(c.file)) << c.effect << " " << c.special;
    }
    CLogCapture log;
    EXPECT_EQ(AvCharEffectRecord(EFFECTS), nullptr);  // the server's id past the table
    EXPECT_TRUE(log.Contains("Effect 2077 out of range"));
    g_fakeAvGhost.lastCreated = nullptr;
    view->AddGhostFromData(nullptr, 0);
    EXPECT_EQ(g_fakeAvGhost.lastCreated, nullptr);
}

TEST_F(AvCharStepTest, AUsedSkillAsksForItsEffectFilesAhead) {
    uint32_t skill = 1;
    while (skill < SKILLS && ConstSkillGet(skill)->effects[0] >= EFFECTS) ++skill;
    ASSERT_LT(skill, SKILLS);
    uint32_t effect = ConstSkillGet(skill)->effects[0];
    Walker(5);
    g_fakeAvGhost.preloads.clear();
    AvCharSkillUse(5, 5, skill);
    Frame();
    // Asked ahead of its ghost, which asks again as it is made.
    ASSERT_FALSE(g_fakeAvGhost.preloads.empty());
    EXPECT_EQ(g_fakeAvGhost.preloads[0], PathOf(ConstEffectGet(effect)->file));
    g_fakeAvGhost.preloads.clear();
    AvCharPreloadSkillFiles(SKILLS);  // unknown: nothing asked
    EXPECT_TRUE(g_fakeAvGhost.preloads.empty());
}

// Where a blow lands: a ghost out of the victim toward the attacker by half its radius, at
// 0.45 of its height; a critical blow has its own.
TEST_F(AvCharStepTest, ABlowLeavesItsImpactGhostBetweenVictimAndAttacker) {
    AvChar* attacker = Walker(7, 3, 1000);
    AvChar* victim = Walker(8, 4, 1100);
    for (bool critical : {false, true}) {
        SCOPED_TRACE(critical);
        g_fakeAvGhost.lastCreated = nullptr;
        attacker->HitReaction(8, critical ? 1 : 0, 0);
        ASSERT_NE(g_fakeAvGhost.lastCreated, nullptr);
        EXPECT_EQ(g_fakeAvGhost.lastCreated->path, PathOf(AvCharImpactGhostFile(critical ? 2 : 0)));
        CGhost* ghost = AvGhostTestNewest();
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->m_agent, 0u);
        EXPECT_FLOAT_EQ(ghost->m_pos[0], victim->m_pos[0] - victim->Radius() * 0.5f);
        EXPECT_FLOAT_EQ(ghost->m_pos[1], victim->m_pos[1]);
        EXPECT_FLOAT_EQ(ghost->m_pos[2], victim->m_pos[2] - 0.45f * victim->Height());
        AvGhostDestroy(ghost);
    }
    (void)attacker;
}

// The focus agent's attack results float over the target in their texts; a result 0 whose
// attacker is shown leaves its impact ghost.
TEST_F(AvCharStepTest, TheFocusAgentsAttackResultsFloatOverTheTarget) {
    Walker(7, 3, 1000);
    AvChar* victim = Walker(8, 4, 1100);
    AvSetFocus(7);
    const uint32_t TEXTS[][2] = {{0, 471}, {1, 473}, {2, 475}, {3, 476}, {4, 478}, {5, 480}, {9, 480}};
    for (const auto& c : TEXTS) {
        SCOPED_TRACE(c[0]);
        AvCharClearLastCause();
        FakeAvTakeNotes();
        EffectChar* effect = victim->QueueEffect(7);
        effect->w[0] = 7;
        effect->w[1] = c[0];
        victim->ProcessEffect(effect);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].id, AV_NOTIFY_FLOAT_ICON);
        EXPECT_EQ(notes[0].text, std::u16string(TextCodeFormat(c[1], TEXT_PARAM_END)));
        EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{8, 2, 0, 0xFFFFFF00, 9, 0, 0, 0, 0, 0}));
    }
    // From the attacker's queued swing: the miss's ghost, and the result of another's swing
    // stays silent.
    g_fakeAvGhost.preloads.clear();
    AvCharQueueAction0(7);
    AvCharResult(8, 7, 0);
    for (int i = 0; i < 3; ++i) Frame();
    const std::vector<std::u16string>& asked = g_fakeAvGhost.preloads;
    EXPECT_NE(std::find(asked.begin(), asked.end(), PathOf(AvCharImpactGhostFile(1))), asked.end());
    AvCharClearLastCause();
    FakeAvTakeNotes();
    EffectChar* effect = victim->QueueEffect(7);
    effect->w[0] = 8;
    victim->ProcessEffect(effect);
    EXPECT_TRUE(FakeAvTakeNotes().empty());
}

TEST_F(AvCharStepTest, ASkillsDamageFloatsWithTheSkillsName) {
    g_fakeAv.playerId = 3;
    Walker(7, 3, 1000);  // the own character strikes
    AvChar* victim = Walker(8, 4, 1100);
    AvCharStatMaximum(8, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    const uint32_t skill = 5;
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        AvSetFloatingTextMode(mode);
        AvCharClearLastCause();
        FakeAvTakeNotes();
        EffectChar* effect = victim->QueueEffect(2);
        const uint32_t words[5] = {7, AvCharFloatWord(-0.25f), AvCharFloatWord(-0.25f), skill, 0x40000};
        std::copy(words, words + 5, effect->w);
        victim->ProcessEffect(effect);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        auto number = std::find_if(notes.begin(), notes.end(),
                                   [](const FakeAvNote& n) { return n.id == AV_NOTIFY_FLOAT_NUMBER; });
        ASSERT_NE(number, notes.end());
        EXPECT_EQ(number->words,
                  (std::vector<uint32_t>{8, 0xFFFF8080, 0, 0, 7, 0, skill, mode ? 2u : 1u, 7, (uint32_t)-25, 0}));
        EXPECT_EQ(number->text, std::u16string(TextCodeFormat(ConstSkillGet(skill)->nameText, TEXT_PARAM_END)));
    }
    AvSetFloatingTextMode(0);
}

TEST_F(AvCharStepTest, HealsHurtsLevelsAndPlayedSequencesRaiseTheirGhosts) {
    Walker(5);
    AvCharStatMaximum(5, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    struct Case {
        const char* name;
        void (*raise)();
        uint32_t file;  // 0: no ghost
    } cases[] = {
        {"a heal", [] { AvCharStatChange(5, 0, AV_CHAR_STAT_HEALTH, 0.1f, 0, 0); }, AvCharStatGhostFile(false)},
        {"a hurt", [] { AvCharStatChange(5, 0, AV_CHAR_STAT_HEALTH, -0.2f, 0, 0); }, AvCharStatGhostFile(true)},
        {"no change", [] { AvCharStatChange(5, 0, AV_CHAR_STAT_HEALTH, 0.0f, 0, 0); }, 0},
        {"energy", [] { AvCharStatChange(5, 0, AV_CHAR_STAT_ENERGY, -0.1f, 0, 0); }, AvCharStatGhostFile(false)},
        {"a level", [] { AvCharSetLevel(5, 7); }, AvCharLevelGhostFile()},
        {"magnitude 9 of the first table", [] { AvCharPlayGhostSequence(5, 0x1234, 9); },
         AvCharMagnitudeGhostFile(0, 2)},
        {"magnitude 1 of the first table", [] { AvCharPlayGhostSequence(5, 0x1234, 1); },
         AvCharMagnitudeGhostFile(0, 0)},
        {"magnitude 20 of the second", [] { AvCharPlayGhostSequence2(5, 0x1234, 20); },
         AvCharMagnitudeGhostFile(1, 12)},
        {"magnitude 0 of the second", [] { AvCharPlayGhostSequence2(5, 0x1234, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakeAvGhost.preloads.clear();
        c.raise();
        Frame();
        if (c.file) EXPECT_EQ(g_fakeAvGhost.preloads, std::vector<std::u16string>{PathOf(c.file)});
        else EXPECT_TRUE(g_fakeAvGhost.preloads.empty());
    }
}

TEST_F(AvCharStepTest, SkillsRaiseTheirActivationAttackCancelAndEndGhosts) {
    auto find = [](uint32_t type) {
        uint32_t skill = 1;
        while (skill < SKILLS && ConstSkillGet(skill)->type != type) ++skill;
        return skill;
    };
    const uint32_t attack = find(14), activated = find(27);
    ASSERT_LT(attack, SKILLS);
    ASSERT_LT(activated, SKILLS);
    auto asked = [](uint32_t file) {
        return std::count(g_fakeAvGhost.preloads.begin(), g_fakeAvGhost.preloads.end(), PathOf(file)) > 0;
    };
    AvChar* view = Walker(5, 3);
    AvCharSetAttackSpeed(5, 1.0f, 1.0f);
    g_fakeAvGhost.preloads.clear();
    AvCharSkillActivate(5, 5, attack);
    Frame();
    EXPECT_TRUE(asked(ConstEffectGet(620)->file));
    g_fakeAvGhost.preloads.clear();
    AvCharSkillUse(5, 5, activated);
    Frame();
    float activation = ConstSkillGet(activated)->activation;
    EXPECT_TRUE(asked(ConstEffectGet(activation < 1.5f ? 1587 : 1588)->file));
    g_fakeAvGhost.preloads.clear();
    AvCharCancelSkill(5);
    Frame();
    EXPECT_TRUE(asked(AvCharSkillCancelGhostFile()));
    g_fakeAvGhost.preloads.clear();
    AvCharEndSkill(5);
    Frame();
    EXPECT_TRUE(asked(AvCharSkillEndGhostFile()));
    (void)view;
}

}  // namespace
