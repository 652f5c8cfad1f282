// A fresh agent context per test, one registered definition whose callback records every
// notification, and agents made from records shaped like the server's creation message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"
#include "support/fakes/FakeMapPath.h"

// The world every test uses: the map's rectangle before the engine grows it.
constexpr MathRect TEST_MAP_RECT = {0.0f, 0.0f, 10000.0f, 10000.0f};
constexpr uint32_t TEST_DEF = 1;
constexpr uint32_t TEST_OTHER_DEF = 2;  // registered with the same callback

// The user value the test factory registers for an index.
inline void* TestUserValue(uint32_t agent) { return (void*)(uintptr_t)(0x1000 + agent); }

// A standing agent of TEST_DEF at (x, y): max speed 5, move speed 0.5, bounding radius 30,
// team radius 10, facing (1, 0) with code 1, solid.
AgentCreateRecord TestStanding(uint32_t agent, float x, float y);

class AgentTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Both bodies of an index in the named world.
    static Agent* Body(uint32_t world, uint32_t agent);
    static Agent* Predicted(uint32_t agent) { return Body(WORLD_PREDICTED, agent); }
    static AgentContext* Context() { return AgentContextGet(); }
    // Creates the agent and delivers its creation notification, which it then forgets.
    static void Create(const AgentCreateRecord& record);
    // Notifications delivered so far, in order.
    static std::vector<AgentNotifyRecord>& Delivered();
    // Runs inside the notify callback after the record is kept; null for none.
    static std::function<void(const AgentNotifyRecord&)>& OnNotify();
    // Kinds delivered so far, in order.
    static std::vector<uint32_t> Kinds();
    // Frame ticks (AgentAdvanceTime) worth ms of predicted time, as if a server tick had just
    // come before each: the prediction rate stays at full speed however long the test waits.
    static void Advance(uint32_t ms);

private:
    PropContext* m_context = nullptr;
};
