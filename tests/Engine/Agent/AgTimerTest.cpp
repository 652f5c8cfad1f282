#include "Engine/Agent/AgTimer.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgTestHooks.h"

namespace {

// A game timer of the predicted world that records the clock at each firing and then does
// what the test says: leave its queue, or come back at the same instant (re-inserted from
// free or moved while queued) a given number of times.
struct TestTimer : AgentTimerNode {
    enum Again { LEAVE, REINSERT, RELINK };
    explicit TestTimer(uint32_t tie = 0, Again again = LEAVE, uint32_t times = 0)
        : AgentTimerNode(tie), m_again(again), m_times(times) {}
    void OnTimer() override {
        AgentTimerQueue* queue = &AgentContextGet()->world[WORLD_PREDICTED].timerQueue;
        m_fired.push_back(queue->GetTime());
        bool again = m_fired.size() <= m_times;
        if (m_again == RELINK && again) return AgentTimerSetPredicted(this, queue->GetTime());
        Unlink();
        if (m_again == REINSERT && again) AgentTimerSetPredicted(this, queue->GetTime());
    }
    Again m_again;
    uint32_t m_times;
    std::vector<uint32_t> m_fired;
};

class AgentTimer : public AgentTest {
protected:
    static AgentTimerQueue* Queue() { return &Context()->world[WORLD_PREDICTED].timerQueue; }
};

TEST_F(AgentTimer, EmptyAdvanceMovesTheClock) {
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 500), -1);
    EXPECT_EQ(Queue()->GetTime(), 500u);
}

TEST_F(AgentTimer, NodesFireAtTheirTargetAndReportTheNextDelay) {
    struct Case {
        uint32_t due;
        uint32_t advance;
        size_t fired;
        int32_t result;
    };
    constexpr Case CASES[] = {
        {100, 100, 1, -1},  // fires once, at exactly the new time; nothing is left
        {150, 100, 0, 50},  // not yet: 50 ms to go
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.due);
        uint32_t start = Queue()->GetTime();
        TestTimer timer;
        AgentTimerSetPredicted(&timer, start + c.due);
        EXPECT_EQ(AgentTimerQueueAdvance(Queue(), c.advance), c.result);
        ASSERT_EQ(timer.m_fired.size(), c.fired);
        if (c.fired) {
            EXPECT_EQ(timer.m_fired[0], start + c.advance);
        }
    }
}

TEST_F(AgentTimer, SettingTheTimeMovesTargetsAlong) {
    AgentTimerQueueSetTime(Queue(), 1000);
    TestTimer timer;
    AgentTimerSetPredicted(&timer, 1200);
    AgentTimerQueueSetTime(Queue(), 5000);
    EXPECT_EQ(timer.GetTargetMs(), 5200u);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 100), 100);
    EXPECT_TRUE(timer.m_fired.empty());
}

TEST_F(AgentTimer, OrdersAcrossTheClockWrap) {
    AgentTimerQueueSetTime(Queue(), 0xFFFFFF00u);
    TestTimer afterWrap, late, early;
    AgentTimerSetPredicted(&afterWrap, 0x40);
    AgentTimerSetPredicted(&late, 0xFFFFFFF0u);
    AgentTimerSetPredicted(&early, 0xFFFFFF80u);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 0x200), -1);
    EXPECT_EQ(early.m_fired, std::vector<uint32_t>{0xFFFFFF80u});
    EXPECT_EQ(late.m_fired, std::vector<uint32_t>{0xFFFFFFF0u});
    EXPECT_EQ(afterWrap.m_fired, std::vector<uint32_t>{0x40u});
    EXPECT_EQ(Queue()->GetTime(), 0x100u);
}

TEST_F(AgentTimer, EqualTargetsFireByTieValue) {
    std::vector<uint32_t> ties;
    struct TieTimer : AgentTimerNode {
        TieTimer(uint32_t tie, std::vector<uint32_t>* ties) : AgentTimerNode(tie), m_ties(ties) {}
        void OnTimer() override {
            m_ties->push_back(m_link.m_priority.tie);
            Unlink();
        }
        std::vector<uint32_t>* m_ties;
    } seven(7, &ties), three(3, &ties), five(5, &ties), firstOfAll(9, &ties);
    AgentTimerSetPredicted(&seven, 50);
    AgentTimerSetPredicted(&three, 50);
    AgentTimerSetPredicted(&five, 50);
    AgentTimerSetPredicted(&firstOfAll, 49);  // earlier, whatever its tie value
    AgentTimerQueueAdvance(Queue(), 50);
    EXPECT_EQ(ties, (std::vector<uint32_t>{9, 3, 5, 7}));
}

// The server can make more nodes fall due at one instant than one advance fires (thousands
// of item assignments of one duration): the rest fire in the next advance, still at their
// target, and only then does the clock spend the time it owes.
TEST_F(AgentTimer, ABurstAtOneInstantFiresOverSeveralAdvancesBeforeTimeMoves) {
    constexpr uint32_t BURST = 2 * (AGENT_TIMER_MAX_REPS - 1) + 10;
    std::vector<std::unique_ptr<TestTimer>> timers;
    for (uint32_t i = 0; i < BURST; ++i) {
        timers.push_back(std::make_unique<TestTimer>(i));
        AgentTimerSetPredicted(timers.back().get(), 100);
    }
    TestTimer later;
    AgentTimerSetPredicted(&later, 130);
    auto fired = [&] {
        size_t count = 0;
        for (const auto& timer : timers) {
            count += timer->m_fired.size();
            if (!timer->m_fired.empty()) {
                EXPECT_EQ(timer->m_fired, std::vector<uint32_t>{100});
            }
        }
        return count;
    };
    // The first firing reaches the instant, then one advance fires AGENT_TIMER_MAX_REPS - 1
    // more there and reports nodes due now.
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 150), 0);
    EXPECT_EQ(fired(), AGENT_TIMER_MAX_REPS);
    EXPECT_EQ(Queue()->GetTime(), 100u);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 0), 0);
    EXPECT_EQ(fired(), 2 * AGENT_TIMER_MAX_REPS - 1);
    EXPECT_TRUE(later.m_fired.empty());
    // The last nine, then the 50 ms owed and the 20 given now.
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 20), -1);
    EXPECT_EQ(fired(), BURST);
    EXPECT_EQ(later.m_fired, std::vector<uint32_t>{130});
    EXPECT_EQ(Queue()->GetTime(), 170u);
}

// Once a burst has fired 3072 nodes at one instant, a node may still join that instant (an
// agent the server describes can be due now); it fires in its turn.
TEST_F(AgentTimer, ANodeJoinsTheInstantAfter3072Firings) {
    TestTimer survivor(0, TestTimer::REINSERT, 3071);
    AgentTimerSetPredicted(&survivor, 0);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 0), -1);
    EXPECT_EQ(survivor.m_fired.size(), 3072u);
    EXPECT_TRUE(Queue()->m_errorRepsAtTime);
    TestTimer joining;
    AgentTimerSetPredicted(&joining, 0);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 10), -1);
    EXPECT_EQ(joining.m_fired, std::vector<uint32_t>{0});
    EXPECT_EQ(Queue()->GetTime(), 10u);
}

// A node that keeps coming back at one instant stalls its clock, one bounded advance at a
// time, instead of hanging the game; when it moves on, the owed time is spent.
TEST_F(AgentTimer, ANodeThatKeepsComingBackStallsTheClockWithoutHanging) {
    TestTimer stuck(0, TestTimer::RELINK, 3 * AGENT_TIMER_MAX_REPS);
    AgentTimerSetPredicted(&stuck, 10);
    for (uint32_t turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 40), 0);
        EXPECT_EQ(stuck.m_fired.size(), turn * (AGENT_TIMER_MAX_REPS - 1) + 1);
        EXPECT_EQ(Queue()->GetTime(), 10u);
    }
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 40), -1);
    EXPECT_EQ(stuck.m_fired.size(), 3 * AGENT_TIMER_MAX_REPS + 1);
    EXPECT_EQ(Queue()->GetTime(), 160u);  // 10 + 4 x 40 - 10 spent reaching the first firing
}

// Time set from outside replaces what a waiting advance owed.
TEST_F(AgentTimer, SettingTheTimeDropsTheOwedTime) {
    TestTimer stuck(0, TestTimer::RELINK, AGENT_TIMER_MAX_REPS);
    AgentTimerSetPredicted(&stuck, 0);
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 500), 0);
    AgentTimerQueueSetTime(Queue(), 1000);  // the node moves along to 1000
    EXPECT_EQ(AgentTimerQueueAdvance(Queue(), 5), -1);
    EXPECT_EQ(stuck.m_fired.back(), 1000u);
    EXPECT_EQ(Queue()->GetTime(), 1005u);
}

TEST_F(AgentTimer, NotificationsComeBeforeEachStep) {
    Create(TestStanding(4, 1000, 1000));
    std::vector<uint32_t> seenAt;
    OnNotify() = [&](const AgentNotifyRecord&) { seenAt.push_back(Queue()->GetTime()); };
    TestTimer timer;
    AgentTimerSetPredicted(&timer, 30);
    Predicted(4)->SetTeamToken(11);  // posted now, delivered before the timer's step
    AgentTimerQueueAdvance(Queue(), 100);
    EXPECT_EQ(seenAt, std::vector<uint32_t>{0});
    EXPECT_EQ(timer.m_fired, std::vector<uint32_t>{30});
}

// Queued agent messages apply to the server-confirmed agent, in order, before time moves;
// the queue is empty again afterwards.
TEST_F(AgentTimer, UpdateRecordsApplyInOrderBeforeTimeMoves) {
    Create(TestStanding(4, 1000, 1000));
    const uint32_t team[] = {0x2F, 4, 77};
    const uint32_t moveAway[] = {0x29, 4, std::bit_cast<uint32_t>(3000.0f), std::bit_cast<uint32_t>(1000.0f), 0, 0};
    const uint32_t stop[] = {0x28, 4};
    AgentTestQueueUpdate(4, 0, team, 3);
    AgentTestQueueUpdate(4, 0, moveAway, 6);
    AgentTestQueueUpdate(4, 0, stop, 2);
    AgentTimerQueue* sync = &Context()->world[WORLD_SYNC].timerQueue;
    AgentTimerQueueAdvance(sync, 100);
    Agent* body = Body(WORLD_SYNC, 4);
    EXPECT_EQ(body->m_teamToken, 77u);
    EXPECT_FALSE(body->IsMoving());  // moved, then stopped at once: the stop came last
    EXPECT_EQ(body->m_point.x, 1000.0f);
    EXPECT_TRUE(Context()->updateQueue.IsEmpty());
    EXPECT_EQ(Context()->updateQueue.m_dispatchedOffset, 0u);
}

}  // namespace
