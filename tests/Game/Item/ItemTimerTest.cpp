/*
 * Checks ItemTimer against a fake agent world whose time moves as a test advances it. A test adds
 * events with an id, a delay and a parameter to a RecordingTimer, moves time on, and compares the
 * timer's log of virtual callbacks with the expected text. The count of queued engine entries is
 * checked beside it: one while events are pending, none once they have all fired or been removed.
 */
#include "Game/Item/ItemTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes/FakeAgentWorld.h"

namespace {

// Records what fires and what is removed, as "fire id/param" and "removed id/param".
// The destruction's reports go to `sink` when one is set: the timer's own log goes with it.
class RecordingTimer : public ItemTimer {
public:
    // Removal has to happen here and not in the base: once this destructor has ended, virtual
    // calls no longer reach this class's Removed, and `log` and `sink` are gone.
    ~RecordingTimer() override { ItemTimerRemoveAll(this); }
    void Fire(uint32_t eventId, uint32_t parameter) override {
        log.push_back("fire " + std::to_string(eventId) + "/" + std::to_string(parameter));
    }
    void Removed(uint32_t eventId, uint32_t parameter) override {
        (sink ? *sink : log).push_back("removed " + std::to_string(eventId) + "/" + std::to_string(parameter));
    }
    std::vector<std::string> log;
    // Not owned: the vector must outlive the timer, since the destructor still writes to it.
    std::vector<std::string>* sink = nullptr;
};

class ItemTimerTest : public testing::Test {
protected:
    void SetUp() override { FakeAgentWorldReset(1000); }
    void TearDown() override { FakeAgentWorldReset(); }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(ItemTimerTest, EventsFireInDueOrderEachAtItsTime) {
    RecordingTimer timer;
    ItemTimerAdd(&timer, 1, 300, 10);
    ItemTimerAdd(&timer, 2, 100, 20);
    ItemTimerAdd(&timer, 3, 200, 30);
    EXPECT_EQ(FakeAgentTimersQueued(), 1u);  // one engine entry for all three
    // One unit short of event 2's due time of 100, so an early fire would show.
    FakeAgentAdvance(99);
    EXPECT_TRUE(timer.log.empty());
    FakeAgentAdvance(1);
    EXPECT_EQ(timer.log, (Log{"fire 2/20"}));
    FakeAgentAdvance(100);
    EXPECT_EQ(timer.log, (Log{"fire 2/20", "fire 3/30"}));
    FakeAgentAdvance(100);
    EXPECT_EQ(timer.log, (Log{"fire 2/20", "fire 3/30", "fire 1/10"}));
    EXPECT_EQ(FakeAgentTimersQueued(), 0u);
}

TEST_F(ItemTimerTest, EqualDueTimesFireNewestFirst) {
    RecordingTimer timer;
    ItemTimerAdd(&timer, 1, 50, 0);
    ItemTimerAdd(&timer, 2, 50, 0);
    FakeAgentAdvance(50);
    EXPECT_EQ(timer.log, (Log{"fire 2/0", "fire 1/0"}));
}

TEST_F(ItemTimerTest, RemovingTakesTheEventBackAndTheLastOneLeavesTheEngineQueue) {
    RecordingTimer timer;
    ItemTimerRemove(&timer, 7);  // nothing pending: nothing reported
    EXPECT_TRUE(timer.log.empty());
    ItemTimerAdd(&timer, 7, 100, 70);
    EXPECT_EQ(FakeAgentTimersQueued(), 1u);
    ItemTimerRemove(&timer, 7);
    EXPECT_EQ(timer.log, (Log{"removed 7/70"}));
    EXPECT_EQ(FakeAgentTimersQueued(), 0u);
    FakeAgentAdvance(200);
    EXPECT_EQ(timer.log, (Log{"removed 7/70"}));
}

TEST_F(ItemTimerTest, RemovingTheFirstReArmsForTheNext) {
    RecordingTimer timer;
    ItemTimerAdd(&timer, 1, 100, 0);
    ItemTimerAdd(&timer, 2, 300, 0);
    ItemTimerRemove(&timer, 1);
    // Passes 100, where the removed event would have fired, and stops one short of 300: event 2
    // keeps the due time set at its add.
    FakeAgentAdvance(299);
    EXPECT_EQ(timer.log, (Log{"removed 1/0"}));
    FakeAgentAdvance(1);
    EXPECT_EQ(timer.log, (Log{"removed 1/0", "fire 2/0"}));
}

TEST_F(ItemTimerTest, ZeroDelayFiresDuringTheAddAndKeepsNothing) {
    RecordingTimer timer;
    ItemTimerAdd(&timer, 4, 0, 40);
    EXPECT_EQ(timer.log, (Log{"fire 4/40"}));
    EXPECT_EQ(FakeAgentTimersQueued(), 0u);
}

TEST_F(ItemTimerTest, DestructionReportsEveryPendingEventFirstFirst) {
    Log log;
    {
        RecordingTimer timer;
        ItemTimerAdd(&timer, 1, 200, 0);
        ItemTimerAdd(&timer, 2, 100, 0);
        // Set before the closing brace, which is where the reports come. Event 2 (due at 100) is
        // reported ahead of event 1 (due at 200), though it was added later.
        timer.sink = &log;
    }
    EXPECT_EQ(log, (Log{"removed 2/0", "removed 1/0"}));
    EXPECT_EQ(FakeAgentTimersQueued(), 0u);
}
