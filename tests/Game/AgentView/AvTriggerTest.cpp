// View triggers on the view clock.
#include "Game/AgentView/AvTrigger.h"
#include "Game/AgentView/AvTestWorld.h"

using IAgentView::CTrigger;

namespace {

// Values of the triggers that ran, in the order they ran. It is global, so the fixture empties it
// before each test.
std::vector<uintptr_t> s_fired;

void Record(CTrigger* trigger) { s_fired.push_back(trigger->m_value); }

class CTriggerView : public CTestView {
public:
    using CTestView::CTestView;
    // Adding 1000 marks delivery through the view: value 7 arrives as 1007, which Record would
    // have logged as 7.
    void OnTrigger(CTrigger* trigger) override { s_fired.push_back(1000 + trigger->m_value); }
};

class AvTriggerTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        s_fired.clear();
    }
};

// The triggers are made out of due order, so the log's order comes from the queue. The clock
// reaches 0.1, which fires the one due at that moment, then 0.35, which passes 0.2 and 0.3 but
// leaves 0.5 pending.
TEST_F(AvTriggerTest, DueTriggersFireInDueOrderAndAtEqualTime) {
    AvTriggerCreateWithCallback(1, 0.3f, 3, nullptr, Record);
    AvTriggerCreateWithCallback(1, 0.1f, 1, nullptr, Record);
    AvTriggerCreateWithCallback(1, 0.2f, 2, nullptr, Record);
    AvTriggerCreateWithCallback(1, 0.5f, 5, nullptr, Record);
    AvUpdate(0.1f);  // due exactly now
    EXPECT_EQ(s_fired, (std::vector<uintptr_t>{1}));
    AvUpdate(0.25f);
    EXPECT_EQ(s_fired, (std::vector<uintptr_t>{1, 2, 3}));
    EXPECT_EQ(AvTriggerPendingCount(), 1u);
    EXPECT_NEAR(AvTriggerGetClock(), 0.35, 1e-6);
}

TEST_F(AvTriggerTest, ATriggerReachesItsAgentsViewOrNothing) {
    AddAgent(4, 0, 0);
    AvManagerAddAgent(new CTriggerView(4));
    AvTriggerCreateForAgent(1, 0.1f, 7, nullptr, 4);
    // It still leaves the queue when due, so the pending count drops to 0 with nothing logged for
    // value 8.
    AvTriggerCreateForAgent(1, 0.1f, 8, nullptr, 5);  // no view
    AvUpdate(0.2f);
    EXPECT_EQ(s_fired, (std::vector<uintptr_t>{1007}));
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

void CancelSelf(CTrigger* trigger) {
    AvTriggerCancel(trigger);  // stays valid: freed after the handler
    s_fired.push_back(trigger->m_value);
    // A delay of 0 makes it due at the current clock, so the running update has to look at the
    // queue again after each handler. The log therefore reads 4, then 9.
    AvTriggerCreateWithCallback(2, 0.0f, 9, nullptr, Record);  // due in this same update
}

TEST_F(AvTriggerTest, AHandlerMayCancelItsOwnTriggerAndMakeOthers) {
    AvTriggerCreateWithCallback(1, 0.1f, 4, nullptr, CancelSelf);
    AvUpdate(0.1f);
    EXPECT_EQ(s_fired, (std::vector<uintptr_t>{4, 9}));
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

TEST_F(AvTriggerTest, CancelAndFireNowTakeItOffTheQueueAndOwnerList) {
    // The list threads through m_ownerLink inside each trigger, so it must be empty of a trigger
    // before that trigger is freed.
    List<CTrigger> owned(LINK_OFFSET(CTrigger, m_ownerLink));
    CTrigger* a = AvTriggerCreateWithCallback(1, 1.0f, 1, nullptr, Record);
    CTrigger* b = AvTriggerCreateWithCallback(1, 1.0f, 2, nullptr, Record);
    owned.Link(a, LIST_LINK_BEFORE, nullptr);
    owned.Link(b, LIST_LINK_BEFORE, nullptr);
    AvTriggerCancel(a);
    // Runs the handler at once although the clock has not moved towards the due time of 1.0;
    // cancelling a logged nothing.
    AvTriggerFire(b);
    EXPECT_TRUE(owned.IsEmpty());
    EXPECT_EQ(s_fired, (std::vector<uintptr_t>{2}));
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
}

TEST_F(AvTriggerTest, MapEndDropsEveryPendingTriggerUnfired) {
    for (uintptr_t i = 0; i < 100; ++i) AvTriggerCreateWithCallback(1, 0.01f * (float)i, i, nullptr, Record);
    AvShutdown();
    EXPECT_TRUE(s_fired.empty());
    EXPECT_EQ(AvTriggerPendingCount(), 0u);
    AvInit();  // for the fixture's shut-down
    EXPECT_DOUBLE_EQ(AvTriggerGetClock(), 0.0);
}

}  // namespace
