/*
 * Gives agent tests a fresh context and a record of the notifications their agents send. Both test
 * definitions share one callback, which appends to a file-wide list that the fixture reads and
 * clears. The list and the hook outlive a single test, so setup resets them before it makes the
 * new context current and registers the definitions.
 */
#include "AgentTestSupport.h"

namespace {

std::vector<AgentNotifyRecord> s_delivered;
std::function<void(const AgentNotifyRecord&)> s_onNotify;

// The copy is stored before the hook runs, so a hook already finds its own record last in
// Delivered().
void TestNotify(const AgentNotifyRecord* record) {
    s_delivered.push_back(*record);
    if (s_onNotify) s_onNotify(*record);
}

void TestFactory(uint32_t agent, uint32_t, uint32_t, AgentNotifyFunc* notify, void** userValue, float*, uint32_t*) {
    *notify = TestNotify;
    *userValue = TestUserValue(agent);
}

}  // namespace

AgentCreateRecord TestStanding(uint32_t agent, float x, float y) {
    AgentCreateRecord record = {};
    record.agent = agent;
    record.gameValue = 7;
    record.agentDef = TEST_DEF;
    record.flags = AGENT_FLAG_SOLID;
    record.point = {x, y, 0, 0};
    record.facingX = 1.0f;
    record.facingCode = AGENT_FACING_FORWARD;
    record.maxSpeed = 5.0f;
    record.moveSpeed = 0.5f;
    record.boundingRadius = 30.0f;
    record.teamRadius = 10.0f;
    record.targetPoint = AGENT_INVALID_POSITION;
    record.segmentPoint = AGENT_INVALID_POSITION;
    return record;
}

void AgentTest::SetUp() {
    s_delivered.clear();
    s_onNotify = nullptr;
    m_context = PropContextCreate(0);
    PropContextSet(m_context);
    FakeMapPathReset();
    AgentRegisterDef(TEST_DEF, TestFactory);
    AgentRegisterDef(TEST_OTHER_DEF, TestFactory);
    AgentSetWorldRect(&TEST_MAP_RECT);
}

void AgentTest::TearDown() {
    // Dropped before the clear, since a hook may capture locals of a test body that has already
    // returned.
    s_onNotify = nullptr;
    AgentClearAll(1);
    for (const AgentWorld& world : Context()->world)
        for (uint32_t index = 0; index < world.agentArray.Count(); ++index) EXPECT_FALSE(world.agentArray[index]);
    PropContextDestroy(m_context);
}

// Null both for an index past the end of the array and for an empty slot.
Agent* AgentTest::Body(uint32_t world, uint32_t agent) {
    const Array<Agent*>& bodies = Context()->world[world].agentArray;
    return agent < bodies.Count() ? bodies[agent] : nullptr;
}

void AgentTest::Create(const AgentCreateRecord& record) {
    AgentCreateBoth(record);
    AgentNotifyRun(&Context()->notifyQueue);
    // Empties the whole list, so earlier undelivered-to-test records go too; read Delivered()
    // before creating another agent.
    s_delivered.clear();
}

std::vector<AgentNotifyRecord>& AgentTest::Delivered() { return s_delivered; }

std::function<void(const AgentNotifyRecord&)>& AgentTest::OnNotify() { return s_onNotify; }

std::vector<uint32_t> AgentTest::Kinds() {
    std::vector<uint32_t> kinds;
    for (const AgentNotifyRecord& record : s_delivered) kinds.push_back(record.kind);
    return kinds;
}

void AgentTest::Advance(uint32_t ms) {
    // A frame of up to 1000 ms right after a server tick runs at exactly the full rate.
    constexpr uint32_t FRAME_MS = 1000;
    // Runs at least once: 0 ms still gives one frame of 0, and 2500 ms gives frames of 1000, 1000
    // and 500.
    do {
        uint32_t step = ms < FRAME_MS ? ms : FRAME_MS;
        Context()->leadMs = 0;
        Context()->lagMs = 0;
        Context()->track.m_rateRemainder = 0;
        Context()->track.m_previousLead = 0;
        AgentAdvanceTime(step);
        ms -= step;
    } while (ms);
}
