// Character animation and attack timing: attacks land when the server's interval says,
// skills too short for a cast play none, movement follows speed, direction and stance, and
// the weapons in the hands give the stance.
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvSound.h"
#include "support/LogCapture.h"

namespace {

// Drives one character view through the calls a server message would make, runs frames, and reads
// back the animation code, time scale and pending triggers. Tests that depend on sequence lengths
// dress the view first, because the lengths and hit tags in the model are what the timing is
// worked out from. A first frame then settles the idle animation before the action under test.
// Triggers are kept on an absolute clock, so the tests compare the seconds still left on them.
class AvCharTimingTest : public CAvCharTest {
protected:
    IAgentView::CTrigger* Trigger(AvChar* view, uint32_t type) { return view->FindTrigger(type); }
    // Gives -1 when no such trigger is pending, so an expected positive time fails the check
    // instead of dereferencing null.
    float Due(AvChar* view, uint32_t type) {
        IAgentView::CTrigger* t = view->FindTrigger(type);
        return t ? t->DueTime() - (float)AvTriggerGetClock() : -1;
    }
    // Views hold only a handle to this model, so it must outlive TearDown, which detaches them.
    // Dress appends sequences to it and never empties it.
    FakeAvModel m_model;
};

TEST_F(AvCharTimingTest, AnAttackStretchesItsSequenceToHitOnTime) {
    AvChar* view = Make(5);
    Dress(view, &m_model, {{2, 1.0f, {}}, {41, 1.2f, {{1, 0.6f}}}});
    AvCharSetAttackSpeed(5, 1.0f, 1.0f);
    Frame();
    AvCharAttack(5, 6, 0);
    // The attack starts in this frame, not in the call above, so the times below count from the
    // clock after it.
    Frame();
    EXPECT_EQ(view->m_animation, 41u);
    EXPECT_NEAR(view->m_timeScale, 1.2f, 1e-5);
    // The hit belongs at half the interval. Its tag lies at 0.6 s, and 0.6 / 1.2 = 0.5 s; the same
    // scale fits the 1.2 s sequence into the 1 s interval.
    EXPECT_NEAR(Due(view, AV_TRIG_HIT), 0.5f, 1e-5);
    EXPECT_NEAR(Due(view, AV_TRIG_PRE_HIT), 0.45f, 1e-5);
    EXPECT_NEAR(Due(view, AV_TRIG_SWING), 0.4f, 1e-5);
    EXPECT_EQ(Trigger(view, AV_TRIG_SECOND_HIT), nullptr);
}

TEST_F(AvCharTimingTest, AnAttackThatWouldHitTooEarlyWindsUpFirst) {
    AvChar* view = Make(5);
    Dress(view, &m_model, {{2, 1.0f, {}}, {41, 1.0f, {{1, 0.3f}}}});
    AvCharSetAttackSpeed(5, 1.0f, 1.0f);
    Frame();
    AvCharAttack(5, 6, 0);
    Frame();
    EXPECT_EQ(view->m_animation, 35u);
    // At normal speed the tag would hit at 0.3 s, but half of the interval is 0.5 s. The 0.2 s
    // difference is spent in animation 35, rather than slowing the attack down.
    EXPECT_NEAR(Due(view, AV_TRIG_DELAYED_ATTACK), 0.2f, 1e-5);
    Frame(0.1f);
    EXPECT_EQ(view->m_animation, 35u);
    Frame(0.1f);
    EXPECT_EQ(view->m_animation, 41u);
    EXPECT_EQ(view->m_timeScale, 1.0f);
}

TEST_F(AvCharTimingTest, AVariantAttackPutsItsSecondHitAtThirtyPercentOfTheIntervalLater) {
    AvChar* view = Make(5);
    Dress(view, &m_model, {{2, 1.0f, {}}, {42, 1.6f, {{1, 0.8f}}}});
    uint32_t id;
    int32_t index;
    view->LookUp(42, &id, &index);
    // Without a resolved sequence there would be no length or tag to time, so the test stops here.
    ASSERT_NE(index, SEQ_INDEX_UNDEFINED);
    float duration = 0, hit = 0;
    view->ScheduleAttack(42, id, index, true, 2.0f, 0, 2, nullptr, &duration, &hit);
    EXPECT_NEAR(hit, 0.8f, 1e-5);
    EXPECT_NEAR(duration, 1.6f, 1e-5);
    // 0.8 s for the first hit plus 0.3 x 2.0 s gives 1.4 s. No frame has run since scheduling, so
    // the clock has not moved.
    EXPECT_NEAR(Due(view, AV_TRIG_SECOND_HIT), 1.4f, 1e-5);
}

TEST_F(AvCharTimingTest, AttackTimingFromTheServerNeverStopsTheClient) {
    AvChar* view = Make(5);
    CLogCapture log;
    AvCharAttack(5, 6, 0);  // before any timing: a plain second
    Frame();
    EXPECT_NEAR(Due(view, AV_TRIG_HIT), 0.5f, 1e-5);
    AvCharSetAttackSpeed(5, 2.0f, 1.0f);
    AvCharSetAttackSpeed(5, 0.0f, 0.0f);  // keeps 2.0 and 1.0
    EXPECT_EQ(view->m_attackInterval, 2.0f);
    EXPECT_EQ(view->m_attackModifier, 1.0f);
    // The capture opened before the attack, so this count covers the attack and both speed calls.
    EXPECT_EQ(log.Take().size(), 3u);
}

TEST_F(AvCharTimingTest, ASkillTooShortForACastPlaysNone) {
    AvChar* view = Make(5);
    Dress(view, &m_model, {{2, 1.0f, {}}, {52, 1.0f, {{1, 0.5f}}}});
    Frame();
    uint32_t idle = view->m_animation;
    AvCharActivationTime(5, 0.05f);
    AvCharSkillUse(5, 5, 1);
    // Discards what the calls above noted, leaving only the frame's own note to be counted.
    FakeAvTakeNotes();
    Frame();
    EXPECT_EQ(view->m_animation, idle);
    // The hit is still scheduled at the activation time, although no cast animation plays.
    EXPECT_NEAR(Due(view, AV_TRIG_HIT), 0.05f, 1e-5);
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 0x10000027u);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{5, 1, W(0.05f), W(0.05f)}));
    // Infinity means that no override is waiting: the 0.05 s served this one skill and does not
    // carry over to the next.
    EXPECT_TRUE(std::isinf(AvCharActivationOverride()));
}

TEST_F(AvCharTimingTest, MovementByGaitDirectionAndStance) {
    AvChar* view = Make(5);
    const float d = std::sqrt(0.5f);
    struct Case {
        float vx, vy;
        uint32_t status, playerId, viewFlags, baseFlags;
        uint32_t code;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 63},
        {0, 0, 0, 0, 0, AV_FLAG_TURN_POSITIVE, 31},
        {0, 0, 0, 0, 0, AV_FLAG_TURN_NEGATIVE, 32},
        {100, 0, 0, 0, 0, 0, 17},                          // a walk ahead
        {-200 * d, -200 * d, 0, 0, AV_CHAR_COMBAT, 0, 20},  // back to one side, in combat (direction 3)
        {-200 * d, 200 * d, 0, 0, AV_CHAR_COMBAT, 0, 19},   // the other side (direction 5)
        {200 * d, -200 * d, 0, 0, AV_CHAR_COMBAT, 0, 23},   // ahead to one side (direction 1)
        {200 * d, -200 * d, 0, 0, 0, 0, 28},
        {0, 200, 0, 0, 0, 0, 25},                           // sideways (direction 6)
        {400, 0, 0, 0, 0, 0, 24},                           // fast, not a player
        {400, 0, 0, 77, 0, 0, 30},                          // a player running
        {400, 0, 0x8, 77, 0, 0, 29},                        // the one-gait set
        {-400, 0, 0x8, 77, 0, 0, 18},
    };
    for (const Case& c : cases) {
        view->m_velocity[0] = c.vx;
        view->m_velocity[1] = c.vy;
        // With the facing fixed along +x, the velocity alone sets the relative direction. The
        // components of 200 * d give a speed of 200 at 45 degrees, so direction varies without
        // changing the gait.
        view->m_facing[0] = 1;
        view->m_facing[1] = 0;
        view->m_dataVisible.status = c.status;
        view->m_playerId = c.playerId;
        view->m_viewFlags = c.viewFlags;
        view->m_flags = c.baseFlags;
        EXPECT_EQ(view->ChooseMovement(), c.code) << c.vx << "," << c.vy << " status " << c.status;
    }
}

TEST_F(AvCharTimingTest, TheWeaponsInTheHandsGiveTheStance) {
    struct Case {
        uint32_t main, off;
        uint8_t stance, sound;
    } cases[] = {{2, 24, 1, 2}, {36, 24, 11, 6}, {22, 24, 7, 3}, {5, 46, 4, 1}, {46, 46, 0, 0}, {46, 24, 1, 0}};
    for (const Case& c : cases) {
        // 99 is no expected result, so an output left unwritten shows up as a failure.
        uint8_t stance = 99, sound = 99;
        AvCharWeaponStance(c.main, c.off, &stance, &sound);
        EXPECT_EQ(stance, c.stance) << c.main << "/" << c.off;
        EXPECT_EQ(sound, c.sound) << c.main << "/" << c.off;
    }
    // Item 10 has type 2 and item 11 type 24, the first pair of the table, hence stance 1 below.
    g_fakeAvItems = {{10, 2}, {11, 24}};
    AvChar* view = Make(5);
    AvCharEquip(5, 0, 10);
    AvCharEquip(5, 1, 11);
    CLogCapture log;
    // Item 99 is not among the reported ones: the call logs one line and the main hand keeps item
    // 10.
    AvCharEquip(5, 0, 99);
    Frame();
    EXPECT_EQ(view->m_stance, 1u);
    EXPECT_EQ(view->m_mainItem, 10u);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2 (AgentId=5) equipped unreported item #99");
}

TEST(AvCharSound, ImpactKindsOfWeaponTypes) {
    const uint32_t kinds[16] = {3, 3, 3, 9, 12, 13, 8, 10, 14, 3, 3, 11, 3, 10, 3, 3};
    // Several types share a kind, such as 7 and 13 with kind 10, so a kind does not identify its
    // weapon type.
    for (uint32_t type = 0; type < 16; ++type) EXPECT_EQ(AvSoundWeaponImpactKind(type), kinds[type]) << type;
}

TEST_F(AvCharTimingTest, AnAnimationStepOutOfRangeIsLoggedAndHeld) {
    AvChar* view = Make(5);
    Frame();
    // Over a 0.01 s frame this asks for a step of 20000 s.
    view->m_timeScale = 2e6f;
    CLogCapture log;
    Frame(0.01f);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2 scale=2e+06 elapsed=0.01");
}

TEST_F(AvCharTimingTest, AnIdleCharacterFidgetsAndWaitsAgain) {
    AvChar* view = Make(5, 1000, 0, 77);  // a player: every 5 to 20 s
    float due = Due(view, AV_TRIG_FIDGET);
    EXPECT_GE(due, 5.0f);
    EXPECT_LE(due, 20.0f);
    EXPECT_EQ(view->m_animation, 2u);
    // The wait is random, so the test steps just past the time it read rather than a fixed one.
    Frame(due + 0.01f);
    EXPECT_EQ(view->m_animation, 6u);
    // A positive time here proves that a new trigger was set; a missing one would read -1.
    EXPECT_GE(Due(view, AV_TRIG_FIDGET), 5.0f);
    Make(6);  // others every 5 to 15 s
    float other = Due(AvCharFind(6), AV_TRIG_FIDGET);
    EXPECT_GE(other, 5.0f);
    EXPECT_LE(other, 15.0f);
}

TEST_F(AvCharTimingTest, AKnockDownFallsLiesAndRises) {
    AvChar* view = Make(5);
    Dress(view, &m_model, {{2, 1.0f, {}}, {56, 1.0f, {}}, {57, 1.0f, {}}, {58, 1.0f, {}}});
    Frame();
    AvCharKnockDown(5, 1.0f);  // shorter than fall and rise: both halve
    Frame();
    EXPECT_EQ(view->m_animation, 56u);
    EXPECT_NEAR(view->m_timeScale, 2.0f, 1e-5);
    EXPECT_TRUE(view->m_animFlags & AV_CHAR_ANIM_KNOCKED_DOWN);
    // Fall and rise need 2 s together but get 1 s, so each runs at double speed for 0.5 s. That
    // leaves no time for lying in 57, and 58 follows directly.
    EXPECT_NEAR(Due(view, AV_TRIG_RISE), 0.5f, 1e-5);
    Frame(0.5f);
    EXPECT_EQ(view->m_animation, 58u);
}

}  // namespace
