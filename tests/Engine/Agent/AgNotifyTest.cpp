#include "Engine/Agent/AgNotify.h"

#include <gtest/gtest.h>

#include "AgentTestSupport.h"

namespace {

using AgentNotify = AgentTest;

TEST_F(AgentNotify, RecordsCarryTheRegisteredValues) {
    AgentCreateBoth(TestStanding(4, 1000, 1000));
    AgentNotifyRun(&Context()->notifyQueue);
    ASSERT_EQ(Delivered().size(), 1u);
    const AgentNotifyRecord& r = Delivered()[0];
    EXPECT_EQ(r.kind, AGENT_NOTIFY_CREATED);
    EXPECT_EQ(r.agent, 4u);
    EXPECT_EQ(r.agentDef, TEST_DEF);
    EXPECT_EQ(r.userValue, TestUserValue(4));
    EXPECT_EQ(r.other, 0u);
    EXPECT_EQ(r.otherUserValue, nullptr);
    Delivered().clear();
    AgentNotifyPost(AGENT_NOTIFY_SERVER_VALUE, Body(WORLD_SYNC, 4), Body(WORLD_SYNC, 4), 77);
    AgentNotifyRun(&Context()->notifyQueue);
    ASSERT_EQ(Delivered().size(), 1u);
    EXPECT_EQ(Delivered()[0].other, 4u);
    EXPECT_EQ(Delivered()[0].otherDef, TEST_DEF);
    EXPECT_EQ(Delivered()[0].otherUserValue, TestUserValue(4));
    EXPECT_EQ(Delivered()[0].value, 77u);
}

// The removal is the last word: a later post in the same batch is dropped, the removal's
// callback can still read the agent, and both bodies go once it returns.
TEST_F(AgentNotify, NothingFollowsARemoval) {
    Create(TestStanding(4, 1000, 1000));
    Create(TestStanding(5, 1000, 1000));
    Agent* other = Body(WORLD_SYNC, 4);
    AgentRemoveBoth(4);
    Predicted(4)->SetTeamToken(9);
    AgentNotifyPost(AGENT_NOTIFY_SERVER_VALUE, Body(WORLD_SYNC, 5), other, 1);  // names the removed agent
    uint32_t ownerInCallback = 0;
    OnNotify() = [&](const AgentNotifyRecord& r) {
        uint32_t def;
        void* user;
        if (r.kind == AGENT_NOTIFY_REMOVED) ownerInCallback = AgentGetOwner(r.agent, &def, &user);
    };
    AgentAdvanceTime(0);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_REMOVED});
    EXPECT_EQ(ownerInCallback, 1u);
    EXPECT_FALSE(Body(WORLD_SYNC, 4));
    EXPECT_FALSE(Body(WORLD_PREDICTED, 4));
    EXPECT_EQ(Context()->notifyQueue.m_registrations[4].func, nullptr);
}

// A callback that starts a move never hears of that move inside its own call.
TEST_F(AgentNotify, ACallbacksOwnPostsArriveAfterItReturns) {
    Create(TestStanding(4, 1000, 1000));
    int depth = 0;
    bool nested = false;
    OnNotify() = [&](const AgentNotifyRecord& r) {
        nested |= depth > 0;
        ++depth;
        if (r.kind == AGENT_NOTIFY_MOVE_DONE && r.value == 1) {
            AgentMoveTo(4, AgentPoint{1010, 1000, 0, 0}, 1.0f, AGENT_FACING_FORWARD, 2);
            AgentStop(4, 3);  // posts at once
            EXPECT_EQ(Delivered().size(), 1u);
        }
        --depth;
    };
    AgentMoveTo(4, AgentPoint{1000.5f, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 1);
    AgentAdvanceTime(1);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});  // the stop was posted in its second pass
    AgentAdvanceTime(0);
    EXPECT_FALSE(nested);
    ASSERT_EQ(Kinds(), (std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE, AGENT_NOTIFY_MOVE_STOPPED}));
    EXPECT_EQ(Delivered()[1].value, 3u);
}

// Posts outside a run wait in the current buffer; a run delivers what the previous run left
// first, then one more generation; what that posts waits for the next run.
TEST_F(AgentNotify, ThirdGenerationWaitsForTheNextRun) {
    Create(TestStanding(4, 1000, 1000));
    std::vector<std::vector<uint32_t>> runs;
    OnNotify() = [&](const AgentNotifyRecord& r) {
        runs.back().push_back(r.value);
        if (r.value < 6) Predicted(4)->SetTeamToken(r.value + 1);
    };
    Predicted(4)->SetTeamToken(1);
    for (int run = 0; run < 4; ++run) {
        runs.emplace_back();
        AgentNotifyRun(&Context()->notifyQueue);
    }
    EXPECT_EQ(runs, (std::vector<std::vector<uint32_t>>{{1}, {2, 3}, {4, 5}, {6}}));
    EXPECT_TRUE(AgentNotifyIsEmpty(&Context()->notifyQueue));
}

}  // namespace
