// Ghosts: their life and two-step ending, their triggers, the reuse of their records, and
// how they follow, beam, face and float on the water.
#include "Game/AgentView/AvGhost.h"

#include <cmath>

#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvTestWorld.h"
#include "support/fakes/FakeAvGhostModel.h"

using IAgentView::CGhost;

namespace {

// Serves both as the id two of the fake model's sequences carry and as the group asked for at
// creation.
constexpr uint32_t GROUP = 0x51;
// An infinite life queues no ending, so a ghost made with it stays until a test destroys it or
// calls AvGhostEndAfter.
constexpr float ENDLESS = __builtin_inff();
constexpr float ORIGIN[3] = {0, 0, 0};

// Ended receives nothing but the ghost, so it reports through this static. SetUp clears it so that
// no earlier test's ghost is seen.
CGhost* s_ended;
void Ended(CGhost* ghost) { s_ended = ghost; }

class AvGhostTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
        s_ended = nullptr;
        // Sequence 0 is another group's; the group's two follow it.
        m_model = FakeAvGhostModelCreate(&m_object);
        m_object->data.sequences = {0x10, GROUP, GROUP};
        // Parallel to sequences by index: GROUP's first entry is index 1, so a life taken from it
        // is 0.5 s.
        m_object->data.lengths = {2.0f, 0.5f, 0.7f};
    }
    void TearDown() override {
        // Held for the whole test, so m_object can still be read after the ghosts made from the
        // model are destroyed.
        HandleClose(HandleOf(m_model));
        CAvTest::TearDown();
    }

    // Runs one drawing pass, where followers, beams and facings are worked out and destroyed
    // records become reusable. Tests move the triggers on with AvUpdate instead.
    void Frame(float elapsed = 0.01f) { FakeAvFrame(elapsed, m_eye, m_target); }

    HModel m_model = nullptr;
    FakeAvGhostModel* m_object = nullptr;
};

// A life of 0 borrows the length of the chosen sequence, while any other life overrides it: 1.5 s
// outlasts the 0.5 s sequence. The numbers in play are the sequence index, then the play flags,
// which are 6 for a borrowed life and 2 for a given one.
struct LifeCase {
    uint32_t group;
    float life;
    const char* play;   // the call that starts the sequence
    float endsAfter;    // seconds to the ending, negative for never
};
constexpr LifeCase LIFE_CASES[] = {
    {GROUP, 0, "ModelPlaySequence 1 6", 0.5f},  // the group's first sequence, once
    {GROUP, 1.5f, "ModelPlaySequence 1 2", 1.5f},
    {0x77, 0, "ModelPlaySequence 0 6", 2.0f},  // no such group: the model's first sequence
    {GROUP, ENDLESS, "ModelPlaySequence 1 2", -1},
};

TEST_F(AvGhostTest, LifeDecidesTheSequencePlayAndTheEnding) {
    for (const LifeCase& c : LIFE_CASES) {
        SCOPED_TRACE(c.play);
        // Empties the log first, so the comparison below sees only what this creation called.
        CallLogTake();
        CGhost* ghost = AvGhostCreate(m_model, c.group, c.life, ORIGIN, 0);
        EXPECT_EQ(CallLogTake(), std::vector<std::string>{c.play});
        if (c.endsAfter < 0) {
            EXPECT_EQ(AvTriggerPendingCount(), 0u);
            AvGhostDestroy(ghost);
        } else {
            // Brackets the ending by 0.05 s on each side: for 0.5 s the ghost must live at 0.45 s
            // and be gone at 0.55 s.
            AvUpdate(c.endsAfter - 0.05f);
            EXPECT_EQ(AvGhostLiveCount(), 1u);
            AvUpdate(0.1f);
            EXPECT_EQ(AvGhostLiveCount(), 0u);
        }
        Frame();
    }
}

// The life of 1 s runs out in the first update, but 0.3 s of emitter life keeps the record: it
// survives the next 0.2 s and goes in the 0.1 s after that.
TEST_F(AvGhostTest, ParticlesStillAliveDelayTheDestruction) {
    m_object->emitterLife = 0.3f;
    CGhost* ghost = AvGhostCreate(m_model, GROUP, 1.0f, ORIGIN, 0);
    AvGhostSetDestroyCallback(ghost, Ended);
    AvUpdate(1.05f);
    EXPECT_EQ(s_ended, ghost);  // told when the ending starts
    EXPECT_EQ(m_object->emitterStops, 1u);
    EXPECT_TRUE(ghost->m_flags & GHOST_FLAG_ENDING);
    Frame();
    EXPECT_EQ(m_object->updateFlags, GHOST_FLAG_ENDING);  // its main parts hide
    AvUpdate(0.2f);
    EXPECT_EQ(AvGhostLiveCount(), 1u);
    AvUpdate(0.1f);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

TEST_F(AvGhostTest, WithoutParticlesTheEndingDestroysAtOnce) {
    CGhost* ghost = AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, 0);
    AvGhostEndAfter(ghost, 0.2f);
    AvUpdate(0.25f);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

// Sequence changes are parked on a ghost trigger as actions of the character action pool.
ActionChar* ParkSequenceChange(IAgentView::CTrigger* trigger, uint32_t sequence) {
    ActionChar* action = AvCharGlobalView()->QueueAction(ACTION_GHOST_CHANGE_SEQUENCE);
    // QueueAction has linked the new action into the global view's lists. It must leave both, so
    // that only the ghost's trigger holds it and decides when it plays or is freed.
    action->queueLink.Unlink();
    action->sequenceLink.Unlink();
    action->w[0] = sequence;
    trigger->m_dependents.LinkNode(action, LIST_LINK_BEFORE, nullptr);
    return action;
}

TEST_F(AvGhostTest, ASequenceChangePlaysWhenDue) {
    CGhost* ghost = AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, 0);
    ActionChar* action = ParkSequenceChange(AvGhostQueueSequenceChange(ghost, 0.5f), 0xABCD);
    AvUpdate(0.6f);
    EXPECT_EQ(m_object->sequence, 0xABCDu);
    EXPECT_EQ(m_object->sequenceFlags, 0u);
    EXPECT_TRUE(ghost->m_triggers.IsEmpty());
    // Freed: the pool hands the same record out next.
    EXPECT_EQ(AvCharGlobalView()->QueueAction(0), action);
    AvGhostDestroy(ghost);
}

TEST_F(AvGhostTest, DestructionCancelsTriggersAndFreesTheirSequenceChanges) {
    CGhost* ghost = AvGhostCreate(m_model, GROUP, 3.0f, ORIGIN, 0);
    ActionChar* action = ParkSequenceChange(AvGhostQueueSequenceChange(ghost, 0.5f), 0xABCD);
    // One trigger is the ending at 3 s, the other the sequence change at 0.5 s.
    EXPECT_EQ(AvTriggerPendingCount(), 2u);
    AvGhostDestroy(ghost);
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
    // Runs past the 0.5 s at which the cancelled change would have played.
    AvUpdate(1.0f);
    EXPECT_EQ(m_object->sequence, 0u);  // never played
    EXPECT_EQ(AvCharGlobalView()->QueueAction(0), action);
}

TEST_F(AvGhostTest, ARecordDestroyedIsReusedOnlyAfterTheNextGathering) {
    CGhost* first = AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, 0);
    AvGhostDestroy(first);
    CGhost* second = AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, 0);
    // The destroyed record is still held back here, so the second ghost needs another one. Frame
    // then releases the first for the third ghost.
    EXPECT_NE(second, first);
    Frame();
    CGhost* third = AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, 0);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->m_destroyCallback, nullptr);
    EXPECT_EQ(third->m_flags, 0u);
}

TEST_F(AvGhostTest, FromAFileWaitsForTheModelUnlessToldNotTo) {
    // With the model not yet ready, creation returns null and callers must expect that; the flag
    // for not waiting creates the ghost anyway.
    g_fakeAvGhost.preloadReady = false;
    EXPECT_EQ(AvGhostCreateFromFile(u"ghost", GROUP, ENDLESS, ORIGIN, 0), nullptr);
    CGhost* ghost = AvGhostCreateFromFile(u"ghost", GROUP, ENDLESS, ORIGIN, GHOST_FLAG_NO_PRELOAD_WAIT |
                                                                             GHOST_FLAG_INTERFACE_MODEL);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->buildFlags, 10u);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->layer, 2u);
    AvGhostDestroy(ghost);  // its model goes with it
}

TEST_F(AvGhostTest, ABeamWhoseTargetLeftFollowsItsSource) {
    CTestView* source = AddView(2, 100, 0);
    CTestView* target = AddView(3, 400, 0);
    source->m_flags |= AV_FLAG_ANIMATED;
    target->m_flags |= AV_FLAG_ANIMATED;
    m_object->linkPoint = 0x77;  // neither view's model has it: the beam ends at body centres
    CGhost* ghost = AvGhostCreateOnAgent(m_model, GROUP, ENDLESS, 2, 0);
    AvGhostAttach(ghost, 2);
    AvGhostSetBeamTarget(ghost, 3);
    Frame();
    EXPECT_FLOAT_EQ(m_object->params[1][0], 100);
    EXPECT_FLOAT_EQ(m_object->params[2][0], 400);
    // Up is -z, so the body centre lies half a height below zero from the view's own z.
    EXPECT_FLOAT_EQ(m_object->params[2][2], target->m_pos[2] - target->Height() / 2);
    EXPECT_FLOAT_EQ(m_object->position[0], 100);

    AvManagerRemoveAgent(target);
    FakeAgentGet(2)->position.x = 150;
    // Clears the beam's source end by hand: a pass that still drew a beam would write the source's
    // x of 150 here.
    m_object->params[1][0] = 0;
    Frame();
    EXPECT_FLOAT_EQ(m_object->params[1][0], 0);  // no longer a beam
    EXPECT_FLOAT_EQ(ghost->m_pos[0], 150);
    EXPECT_FLOAT_EQ(m_object->position[0], 150);
    AvGhostDestroy(ghost);
}

TEST_F(AvGhostTest, AFollowerSitsAtItsLinkPointOrOnTheWater) {
    CTestView* view = AddView(2, 100, 0);
    view->m_flags |= AV_FLAG_ANIMATED;
    FakeAvGhostModel* body;
    HModel bodyModel = FakeAvGhostModelCreate(&body);
    // The point is off the agent's own position (100, 0), so a y of 2 can only come from the link
    // point.
    body->actionPoints = {{0x77, {101, 2, -50}}};
    view->SetModel(bodyModel);
    // The view keeps the model alive from here, so the local handle can go while body is still
    // used.
    HandleClose(HandleOf(bodyModel));
    m_object->linkPoint = 0x77;
    CGhost* atPoint = AvGhostCreateOnAgent(m_model, GROUP, ENDLESS, 2, 0);
    AvGhostAttach(atPoint, 2);
    g_fakeAvGhost.waterLevel = 30;
    CGhost* water = AvGhostCreateOnAgent(m_model, GROUP, ENDLESS, 2, GHOST_FLAG_WATER_EFFECT);
    AvGhostAttach(water, 2);
    Frame();
    EXPECT_EQ(atPoint->m_pos[1], 2);
    EXPECT_EQ(atPoint->m_pos[2], -50);
    // Half a unit above the water level of 30, since z grows downwards.
    EXPECT_EQ(water->m_pos[2], 29.5f);
    EXPECT_EQ(AvGhostFindWater(2), water);
    AvGhostEndAfter(water, 1);  // forgotten as the water ghost at once
    EXPECT_EQ(AvGhostFindWater(2), nullptr);
    AvGhostDestroy(atPoint);
    AvGhostDestroy(water);
}

TEST_F(AvGhostTest, AFaceTargetTurnsTheGhostUntilItsViewGoes) {
    CTestView* target = AddView(3, 0, 50);
    float position[3] = {0, 0, 0};
    CGhost* ghost = AvGhostCreate(m_model, GROUP, ENDLESS, position, 0);
    AvGhostSetFaceTarget(ghost, 3);
    Frame();
    // From the origin to (0, 50) the unit direction is (0, 1).
    EXPECT_FLOAT_EQ(m_object->forward[0], 0);
    EXPECT_FLOAT_EQ(m_object->forward[1], 1);
    AvManagerRemoveAgent(target);
    Frame();
    // With the target gone the ghost keeps its last direction instead of snapping back.
    EXPECT_FLOAT_EQ(ghost->m_facing[1], 1);
    // A zero vector cannot be normalised, so it selects the default facing (1, 0).
    float facing[2] = {0, 0};
    AvGhostSetFacing(ghost, facing);  // no direction: the default one
    Frame();
    EXPECT_FLOAT_EQ(m_object->forward[0], 1);
    EXPECT_FALSE(ghost->m_flags & GHOST_FLAG_FACE_TARGET);
    AvGhostDestroy(ghost);
}

TEST_F(AvGhostTest, CentreOnBodyAndWaterExcludeEachOther) {
    // The death test runs the creation in a child process and matches the text against its error
    // output, so the failure message must name the flag.
    EXPECT_DEATH(AvGhostCreate(m_model, GROUP, ENDLESS, ORIGIN, GHOST_FLAG_CENTER_ON_BODY | GHOST_FLAG_WATER_EFFECT),
                 "GHOST_FLAG_WATER_EFFECT");
}

}  // namespace

namespace {

// Destroys the ghost from inside its own ending callback, so the ending code must not touch the
// ghost once the callback returns.
void DestroyAtEnd(CGhost* ghost) { AvGhostDestroy(ghost); }

TEST_F(AvGhostTest, AnOwnerMayDestroyTheGhostWhenItsEndingStarts) {
    m_object->emitterLife = 0.3f;
    CGhost* ghost = AvGhostCreate(m_model, GROUP, 1.0f, ORIGIN, 0);
    AvGhostSetDestroyCallback(ghost, DestroyAtEnd);
    AvUpdate(1.05f);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    // The callback comes before the emitters are stopped. As the ghost is already gone, that step
    // and the 0.3 s wait for particles are both skipped.
    EXPECT_EQ(m_object->emitterStops, 0u);
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

}  // namespace
