// The character action queue and the character effects: deferred callbacks in the global
// sequence, parking on hit triggers, the pump's congestion rules, the flush, and effects that
// wait for the action that caused them.
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/Const/ConstSkill.h"
#include "support/LogCapture.h"

namespace {

// The deferred callbacks capture nothing, so they leave their number in this shared vector; SetUp
// empties it so each test sees its own order only.
std::vector<int> s_runs;

class AvCharQueueTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        s_runs.clear();
    }
    static uint32_t Count(const List<ActionChar>& list) {
        uint32_t n = 0;
        for (ActionChar* a = list.Head(); a; a = list.Next(a)) ++n;
        return n;
    }
};

TEST_F(AvCharQueueTest, ADeferredCallbackRunsWhenEveryEarlierActionIsFreed) {
    AvChar* a = Make(5);
    AvChar* b = Make(6);
    ActionChar* first = a->QueueAction(13);
    AvCharDeferred([] { s_runs.push_back(1); });
    ActionChar* second = b->QueueAction(13);
    AvCharDeferred([] { s_runs.push_back(2); });
    // One sequence holds both views' actions and the callbacks: first, callback 1, second,
    // callback 2.
    EXPECT_EQ(AvCharSequenceCount(), 4u);
    AvCharFreeAction(second);  // another view's, later: the first callback still waits
    EXPECT_TRUE(s_runs.empty());
    // With the first action gone, callback 1 is at the front and runs; the second action was freed
    // before, so callback 2 follows in the same call.
    AvCharFreeAction(first);
    EXPECT_EQ(s_runs, (std::vector<int>{1, 2}));
    EXPECT_EQ(AvCharSequenceCount(), 0u);
    AvCharDeferred([] { s_runs.push_back(3); });
    EXPECT_EQ(s_runs, (std::vector<int>{1, 2, 3}));
}

TEST_F(AvCharQueueTest, AHitActionParksOnANewTriggerAndShowsOnTheNextPasses) {
    AvChar* view = Make(5);
    Frame();
    AvCharQueueAction0(5);
    // No attack has set up a trigger, so the pump makes a pre-hit trigger due at the present clock
    // and parks the action on it. Though due now, it fires only with the next trigger update.
    Frame();
    IAgentView::CTrigger* preHit = view->FindTrigger(AV_TRIG_PRE_HIT);
    ASSERT_NE(preHit, nullptr);
    EXPECT_EQ(preHit->DueTime(), (float)AvTriggerGetClock());
    EXPECT_NE(preHit->m_dependents.HeadNode(), nullptr);
    EXPECT_TRUE(view->m_animFlags & AV_CHAR_ANIM_BLOCKED);
    EXPECT_TRUE(view->m_viewFlags & AV_CHAR_COMBAT);
    // The parked action has left the view's queue for the sideline but still counts in the global
    // sequence, so later deferred callbacks keep waiting for it.
    EXPECT_EQ(Count(view->m_actionSidelineQueue), 1u);
    EXPECT_EQ(AvCharSequenceCount(), 1u);
    Frame();  // the pre-hit point hands it to a hit point due at once, which shows it
    EXPECT_EQ(view->FindTrigger(AV_TRIG_PRE_HIT), nullptr);
    EXPECT_EQ(view->FindTrigger(AV_TRIG_HIT), nullptr);
    EXPECT_EQ(AvCharSequenceCount(), 0u);
    EXPECT_FALSE(view->m_animFlags & AV_CHAR_ANIM_BLOCKED);
    EXPECT_EQ(Count(view->m_actionSidelineQueue), 0u);
}

TEST_F(AvCharQueueTest, ABlockedQueueIsReleasedAfterSixSecondsWithItsLog) {
    AvChar* view = Make(5);
    // The flag is set by hand with no trigger behind it, so nothing but the time limit can release
    // the interrupt queued next.
    view->m_animFlags |= AV_CHAR_ANIM_BLOCKED;
    AvCharInterrupt(5);
    CLogCapture log;
    Frame(3.0f);
    // The two frames add up to 6 seconds, which is not yet over the limit; the next half second
    // makes 6.5 and lets the action through.
    Frame(3.0f);
    EXPECT_EQ(Count(view->m_actionQueue), 1u);
    EXPECT_TRUE(log.Take().empty());
    Frame(0.5f);
    EXPECT_EQ(Count(view->m_actionQueue), 0u);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "1 ActionChar queue congestion");
}

TEST_F(AvCharQueueTest, AnOldQueueCatchesUpInOnePump) {
    AvChar* view = Make(5);
    view->QueueAction(0);
    view->QueueAction(2);
    AvTriggerUpdate(2.5f);  // the view is not pumped meanwhile
    view->PumpActions();
    // One call parks the hit, hands it from the pre-hit to the hit point and runs the
    // interrupt behind it; the hit shows with the next trigger update.
    EXPECT_EQ(Count(view->m_actionQueue), 0u);
    EXPECT_EQ(Count(view->m_actionSidelineQueue), 1u);
    ASSERT_NE(view->FindTrigger(AV_TRIG_HIT), nullptr);
    EXPECT_EQ(view->FindTrigger(AV_TRIG_PRE_HIT), nullptr);
    Frame();
    EXPECT_EQ(AvCharSequenceCount(), 0u);
    EXPECT_FALSE(view->m_animFlags & AV_CHAR_ANIM_BLOCKED);
}

TEST_F(AvCharQueueTest, OneCallHandlesAtMostFiveHundredActionsAndTheRestGoOnNextFrame) {
    AvChar* view = Make(5);
    // One more than a call's limit of 500: the first call must leave exactly one action, and the
    // second must take it.
    for (int i = 0; i < 501; ++i) view->QueueAction(2);
    view->ProcessActions();
    EXPECT_EQ(Count(view->m_actionQueue), 1u);
    view->ProcessActions();
    EXPECT_EQ(Count(view->m_actionQueue), 0u);
}

TEST_F(AvCharQueueTest, AFlushFiresOrCancelsEachTriggerByItsType) {
    const uint32_t fired[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 18, 19, 21};
    for (uint32_t type = 1; type < AV_CHAR_TRIGGER_TYPES; ++type) {
        bool fires = std::find(std::begin(fired), std::end(fired), type) != std::end(fired);
        EXPECT_EQ(AvCharTriggerFiresOnFlush(type), fires) << type;
    }
    // A flush leaves nothing: parked actions shown with their effects, triggers gone.
    AvChar* attacker = Make(5);
    AvChar* victim = Make(6);
    AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    AvCharQueueAction0(5);
    AvCharDamage(6, 5, -0.5f, 0, 0);
    AvCharQueueAction1(5);
    // Due far in the future, so it is still pending at the flush and only the flush can account
    // for its absence.
    attacker->AddTrigger(100, AV_TRIG_FIDGET, 0, 0);
    Frame();
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 1.0f);
    attacker->FlushQueue();
    EXPECT_EQ(attacker->m_triggerList.Head(), nullptr);
    EXPECT_EQ(AvCharSequenceCount(), 0u);
    EXPECT_FALSE(attacker->m_animFlags & AV_CHAR_ANIM_BLOCKED);
    // The flush frees the hit, but the damage sits in the victim's own effect queue and is looked
    // for after a frame, which takes half of the health: 1.0 less 0.5.
    Frame();
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.5f);
}

TEST_F(AvCharQueueTest, TheGlobalViewHoldsWhatBelongsToNoAgent) {
    AvChar* global = AvCharGlobalView();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->m_agentId, 0u);
    EXPECT_EQ(global->m_model, nullptr);
    EXPECT_EQ(AvCharFind(0), nullptr);  // never in the manager
    // Agent 0 has no view in the manager, so its landing goes to the global view's queue and takes
    // a place in the sequence ahead of the callback.
    AvCharLandingCallback(0, 9, 1);
    AvCharDeferred([] { s_runs.push_back(1); });
    EXPECT_TRUE(s_runs.empty());
    Frame();  // the landing action parks and leaves the sequence: the callback runs
    EXPECT_EQ(s_runs, (std::vector<int>{1}));
    // Unlike a hit, which stays counted while parked, a landing gives up its place in the sequence
    // as it parks. The action itself waits on the sideline for the next frame's trigger.
    ASSERT_NE(global->FindTrigger(AV_TRIG_LANDED), nullptr);
    EXPECT_NE(global->m_actionSidelineQueue.Head(), nullptr);
    Frame();
    EXPECT_EQ(global->m_actionSidelineQueue.Head(), nullptr);
    EXPECT_EQ(global->FindTrigger(AV_TRIG_LANDED), nullptr);
}

TEST_F(AvCharQueueTest, AProjectileHitLandsAfterItsFlight) {
    Make(5);
    AvChar* victim = Make(6);
    AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    AvPosition target = {120, 0, 0, 0};
    AvCharProjectile(5, &target, 0.5f, 9, 143);
    // The 9 matches the number given to the projectile, which ties this landing to that flight of
    // 0.5 seconds.
    AvCharLandingCallback(5, 9, 0);
    AvCharDamage(6, 5, -0.5f, 0, 0);  // bound to the landing
    // Four steps make 0.4 seconds, short of the flight time, so the damage still waits; three more
    // make 0.7 and carry it past the landing.
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 1.0f);
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.5f);
    EXPECT_EQ(AvCharSequenceCount(), 0u);
}

TEST_F(AvCharQueueTest, ACongestedSequenceIsFlushedAfterTheFirstHalfMinute) {
    AvChar* view = Make(5);
    AvCharSetAttackSpeed(5, 100.0f, 1.0f);  // the blow lands after 50 s
    AvCharAttack(5, 6, 0);
    Frame();
    // The hit parks on the attack's own trigger, due long after this test ends, so it holds the
    // sequence until something flushes it.
    AvCharQueueAction0(5);
    CLogCapture log;
    Frame();
    EXPECT_EQ(AvCharSequenceCount(), 1u);
    // At most 30 one-second frames run, well short of the 50 seconds the blow needs, so an empty
    // sequence can only come from the flush. The loop stops as soon as that happens.
    for (int i = 0; i < 30 && AvCharSequenceCount(); ++i) Frame(1.0f);
    EXPECT_EQ(AvCharSequenceCount(), 0u);
    EXPECT_GT(AvTriggerGetClock(), 30.0);
    std::vector<std::string> lines = log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 Sequence queue congestion"), lines.end());
    EXPECT_EQ(view->FindTrigger(AV_TRIG_HIT), nullptr);
    EXPECT_EQ(view->FindTrigger(AV_TRIG_PRE_HIT), nullptr);
    EXPECT_EQ(view->m_actionSidelineQueue.Head(), nullptr);
}

// --- Effects

TEST_F(AvCharQueueTest, BoundEffectsWaitForTheirActionAndKeepQueueOrder) {
    Make(5);
    AvChar* victim = Make(6);
    Make(7);
    AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    AvCharQueueAction0(5);
    AvCharDamage(6, 5, -0.25f, 0, 0);  // bound to the pending hit
    AvCharPickUp(7, 0);                // another view's action: no cause any more
    AvCharSetLevel(6, 9);              // unbound, but behind the bound one
    // The second effect has no cause, yet it may not overtake the first: order in the queue counts
    // even for unbound effects.
    ASSERT_NE(victim->m_effectQueue.Head()->cause, nullptr);
    EXPECT_EQ(victim->m_effectQueue.Next(victim->m_effectQueue.Head())->cause, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 1.0f);
    EXPECT_EQ(victim->m_dataVisible.level, 255u);
    FakeAvTakeNotes();
    // Two frames take the hit through its pre-hit and hit points; the damage then shows, 1.0 less
    // 0.25, and the level behind it is free to follow.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.75f);
    EXPECT_EQ(victim->m_dataVisible.level, 9u);
    EXPECT_EQ(victim->m_effectQueue.Head(), nullptr);
}

TEST_F(AvCharQueueTest, AHealForTheOwnCharacterShowsItsNumberInCyan) {
    g_fakeAv.playerId = 77;
    AvChar* view = Make(5, 100, 0, 77);
    // The maximum is queued before the heal because the number shown is worked out from it: 0.5 of
    // 300 is the 150 in the note.
    AvCharStatMaximum(5, AV_CHAR_STAT_HEALTH, 300);
    AvCharStatChange(5, 0, AV_CHAR_STAT_HEALTH, 0.5f, 0, 0);
    FakeAvTakeNotes();
    Frame();
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, AV_NOTIFY_FLOAT_NUMBER);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{5, 0xFF00FFFF, 0, 0, 0, 0, 0, 0, 0, 150, 0}));
    EXPECT_TRUE(view->m_viewFlags & AV_CHAR_OWN);
}

TEST_F(AvCharQueueTest, DamageToAnotherIsReportedAndShownInTheHurtColour) {
    g_fakeAv.playerId = 77;
    Make(5, 100, 0, 77);
    g_fakeAv.allegiance = 3;
    AvChar* foe = Make(6, 120, 0);
    AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 200);
    // The change is a fraction of the maximum: -0.1 of 200 gives the -20 in the note, stored there
    // as an unsigned word, and brings health from 1.0 to 0.9.
    AvCharDamage(6, 5, -0.1f, 44, 0);
    FakeAvTakeNotes();
    Frame();
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    // A foe (allegiance 3) hit by the own character's skill 44: yellow, with the skill's name
    // and id, no damage report.
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{6, 0xFFFFFF00, 0, 0, 7, 0, 44, 1, 5, (uint32_t)-20, 0}));
    EXPECT_EQ(notes[0].text, std::u16string(TextCodeFormat(ConstSkillGet(44)->nameText, TEXT_PARAM_END)));
    EXPECT_FLOAT_EQ(foe->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.9f);
    EXPECT_TRUE(foe->m_viewFlags & AV_CHAR_HIT_FLASH);
}

class AvCharFlinchTest : public AvCharQueueTest {
protected:
    void SetUp() override {
        AvCharQueueTest::SetUp();
        m_attacker = Make(5);
        m_victim = Make(6);
        Dress(m_victim, &m_model, {{2, 1.0f, {}}, {53, 0.5f, {}}, {54, 0.5f, {}}});
        AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 100);
        Frame();
        CallLogTake();
    }
    std::vector<std::string> Blends() {
        std::vector<std::string> blends;
        // Reading the log also empties it, so each call reports only the blends since the last
        // one. A match at position 0 keeps just the entries that begin with the name.
        for (const std::string& call : CallLogTake())
            if (call.rfind("ModelBlendSequence", 0) == 0) blends.push_back(call);
        return blends;
    }
    FakeAvModel m_model;
    AvChar* m_attacker = nullptr;
    AvChar* m_victim = nullptr;
};

TEST_F(AvCharFlinchTest, FlinchBlendsByCriticalHit) {
    m_attacker->HitReaction(6, 0, 0);
    m_attacker->HitReaction(6, 0x1, 0);
    m_attacker->HitReaction(6, 0x10000, 0);
    auto at = std::find(m_model.sequences.begin(), m_model.sequences.end(), IdOf(53));
    std::string index = std::to_string(at - m_model.sequences.begin());
    std::vector<std::string> blends = Blends();
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0], "ModelBlendSequence " + index + " 0 0.25 0.05 0.2 0.5");
    EXPECT_EQ(blends[1], "ModelBlendSequence " + index + " 0 0.4 0.1 0.3 0.8");
}

TEST_F(AvCharFlinchTest, DamageAndAKnockDownBeforeTheHitPlayNoFlinch) {
    AvCharQueueAction0(5);
    AvCharDamage(6, 5, -0.2f, 0, 0);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Blends().size(), 1u);  // damage alone: a flinch at the pre-hit point

    AvCharQueueAction0(5);
    AvCharDamage(6, 5, -0.2f, 0, 0);
    AvCharKnockDown(6, 2.0f);
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(Blends().empty());
    // Damage counts with or without a flinch: 1.0 less 0.2 in each half leaves 0.6.
    EXPECT_FLOAT_EQ(m_victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.6f);
}

}  // namespace

namespace {

// Any order of server events, with any values, for agents with and without views, keeps the
// queues sound: nothing asserts, every action is freed by the end.
class AvCharEventStormTest : public CAvCharTest {};

TEST_F(AvCharEventStormTest, ServerEventsInAnyOrderNeverBreakTheQueues) {
    g_fakeAvItems = {{10, 2}, {11, 24}, {12, 5}};
    // Sized once and never grown, because each view is given the address of its model and a
    // reallocation would move them.
    std::vector<FakeAvModel> models(3);
    for (uint32_t agent = 5; agent <= 7; ++agent) {
        AvChar* view = Make(agent, 1000 + 10.0f * agent, 0, agent == 5 ? 77 : 0);
        Dress(view, &models[agent - 5],
              {{2, 1.0f, {}}, {35, 0.5f, {}}, {41, 1.0f, {{1, 0.4f}}}, {42, 1.0f, {{1, 0.7f}, {21, 0.9f}}},
               {53, 0.3f, {}}, {56, 0.5f, {}}, {58, 0.5f, {}}, {52, 1.0f, {{1, 0.3f}}}});
    }
    // A fixed seed makes the storm the same on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps, and 15 bits of the state are reduced to 0 up to range - 1. The first draw
    // turns 12345 into 2644521496; its upper half is 40352, masked 7584, and 7584 % 5 is 4, so
    // step 0 picks agent 8, which has no view.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 214013 + 2531011;
        return (seed >> 16 & 0x7FFF) % range;
    };
    // Huge, negative, infinite and NaN values reach the durations, damage, speeds and positions
    // below, where the queues must still hold.
    const float floats[] = {-1.0f, -0.3f, 0, 0.05f, 0.5f, 2.0f, 1e9f, NAN, INFINITY, -INFINITY};
    for (int step = 0; step < 3000; ++step) {
        uint32_t agent = 4 + next(5);  // 4 and 8 have no view
        uint32_t other = 4 + next(5);
        uint32_t small = next(4);
        float f = floats[next(10)];
        // Cases 0 to 28 each send an event and only 29 reaches the default, so about one step in
        // thirty advances time and events pile up between frames.
        switch (next(30)) {
        case 0: AvCharQueueAction0(agent); break;
        case 1: AvCharQueueAction1(agent); break;
        case 2: AvCharInterrupt(agent); break;
        case 3: AvCharAttack(agent, other, small); break;
        case 4: AvCharMarkVariant(agent); break;
        case 5: AvCharQueueAction17(agent); break;
        case 6: AvCharQueueAction18(agent); break;
        case 7: AvCharParkedHit(agent); break;
        case 8: AvCharSkillActivate(agent, other, next(4000)); break;
        case 9: AvCharSkillUse(agent, other, next(4000)); break;
        case 10: AvCharCancelSkill(agent); break;
        case 11: AvCharEndSkill(agent); break;
        case 12: AvCharActivationTime(agent, f); break;
        case 13: AvCharDamage(agent, other, f, next(10), small); break;
        case 14: AvCharKnockDown(agent, f); break;
        case 15: AvCharStatChange(agent, other, small, f, 0, small & 1); break;
        case 16: AvCharStatMaximum(agent, small, next(1000)); break;
        case 17: AvCharSetStatus2(agent, next(2) ? CHAR_STATUS_DEAD : 0); break;
        case 18: AvCharSetStatus(agent, next(2) ? CHAR_STATUS_DEAD : 0x4000); break;
        case 19: {
            AvPosition target = {f, 0, small, 0};
            AvCharProjectile(agent, &target, f, small, 143);
            break;
        }
        case 20: AvCharLandingCallback(next(2) ? agent : 0, small, 0); break;
        case 21: AvCharEquip(agent, small & 1, 9 + small); break;
        case 22: AvCharSheathe(agent, small & 1); break;
        case 23: AvCharSetAttackSpeed(agent, f, floats[next(10)]); break;
        case 24: AvCharEmote(agent, next(2) ? IdOf(2) : 77, 0, next(32)); break;
        case 25: AvCharPickUp(agent, small); break;
        case 26: AvCharDeferred([] {}); break;
        case 27: AvCharSetLevel(agent, next(300)); break;
        case 28: AvCharStatRateB(agent, small, f); break;
        default: Frame(0.01f * (float)next(200)); break;
        }
    }
    // The sequence is shared, so each view and the global one are flushed before it is expected to
    // be empty; an action left in any of them would keep the count above 0.
    for (uint32_t agent = 5; agent <= 7; ++agent) AvCharFind(agent)->FlushQueue();
    AvCharGlobalView()->FlushQueue();
    EXPECT_EQ(AvCharSequenceCount(), 0u);
}

}  // namespace
