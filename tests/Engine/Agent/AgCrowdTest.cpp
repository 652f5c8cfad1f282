#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgAgent.h"

// Seeded crowds run for a while, every notification and, twice a simulated second, every
// predicted body's movement and event times folded into one digest. The digests were taken
// from the engine as it scanned every candidate of the grid's cells one by one: a faster
// look must leave every contact, detour, stop and event time where it was.

namespace {

// The test's own generator, so the crowds do not depend on a library's distributions.
struct Rng {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 33);
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * (float)(Next() & 0xFFFFFF) / 16777216.0f; }
    bool Chance(uint32_t percent) { return Next() % 100 < percent; }
};

struct Digest {
    uint64_t hash = 1469598103934665603ull;
    void Add(const void* data, size_t bytes) {
        const uint8_t* p = (const uint8_t*)data;
        for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
    void Add(uint32_t value) { Add(&value, sizeof(value)); }
    void Add(float value) { Add(&value, sizeof(value)); }
};

struct CrowdCase {
    const char* name;
    uint64_t seed;
    uint32_t count;
    float side;          // agents start and aim inside [500, side - 500]^2 of the test map
    uint32_t obstacles;  // map obstacles of radius 80 to 400
    bool mixed;          // two definitions, team tokens, targets, slow and large bodies, non-solid ones
    uint32_t seconds;
    uint64_t digest;
};

// Notifications: kind, agent, other, value, at the predicted world's time.
void AddNotify(Digest* digest, const AgentNotifyRecord& record) {
    digest->Add(record.kind);
    digest->Add(record.agent);
    digest->Add(record.other);
    digest->Add(record.value);
    digest->Add(AgentContextGet()->world[WORLD_PREDICTED].timerQueue.GetTime());
}

void AddBodies(Digest* digest, uint32_t count) {
    for (uint32_t world = 0; world < AGENT_WORLDS; ++world)
        for (uint32_t agent = 1; agent <= count; ++agent) {
            const Agent* body = AgentBodyAt(world, agent);
            if (!body) continue;
            for (float f : {body->m_point.x, body->m_point.y, body->m_segmentPoint.x, body->m_segmentPoint.y,
                            body->m_targetPoint.x, body->m_targetPoint.y, body->m_velocityX, body->m_velocityY})
                digest->Add(f);
            for (uint32_t u : {body->m_positionTime, body->m_timeGridEvent, body->m_timeObstacleEvent,
                               body->m_timeRadiusEvent, body->m_timeStopMovement, body->m_detourCount, body->m_flags,
                               body->IsLinked() ? body->GetTargetMs() : 0u})
                digest->Add(u);
        }
}

class AgentCrowd : public AgentTest {
protected:
    uint64_t Run(const CrowdCase& c) {
        Rng rng{c.seed};
        Digest digest;
        const float lo = 500.0f, hi = c.side - 500.0f;
        for (uint32_t i = 0; i < c.obstacles; ++i)
            FakeMapPathAddObstacle(rng.Uniform(lo, hi), rng.Uniform(lo, hi), rng.Uniform(80.0f, 400.0f));
        for (uint32_t agent = 1; agent <= c.count; ++agent) {
            AgentCreateRecord record = TestStanding(agent, rng.Uniform(lo, hi), rng.Uniform(lo, hi));
            record.maxSpeed = 300.0f;
            record.moveSpeed = 1.0f;
            if (c.mixed) {
                if (rng.Chance(30)) record.agentDef = TEST_OTHER_DEF;
                if (rng.Chance(40)) record.teamToken = 1 + rng.Next() % 3;
                if (rng.Chance(20)) record.maxSpeed = rng.Uniform(20.0f, 120.0f);
                if (rng.Chance(5)) record.boundingRadius = rng.Uniform(200.0f, 1500.0f);
                if (rng.Chance(5)) record.flags = 0;  // walks through everything
            }
            Create(record);
        }
        auto go = [&](uint32_t agent) {
            Agent* body = Predicted(agent);
            body->m_movementToken = agent;
            uint32_t target = 0;
            AgentPoint to = {rng.Uniform(lo, hi), rng.Uniform(lo, hi), 0, 0};
            if (c.mixed && rng.Chance(10)) {
                // Heading for another agent: touching it completes the move.
                target = 1 + rng.Next() % c.count;
                if (target == agent) target = 0;
                else to = Predicted(target)->GetPointOrSegmentEnd(body->WorldTime());
            }
            if (c.mixed && rng.Chance(3)) {
                // Put down elsewhere by the server, then on from there.
                body->Place({rng.Uniform(lo, hi), rng.Uniform(lo, hi), 0, 0});
            }
            body->MoveTo(to, target, 0xFFFFFFFF);
        };
        OnNotify() = [&](const AgentNotifyRecord& record) {
            AddNotify(&digest, record);
            if (record.kind == AGENT_NOTIFY_MOVE_DONE || record.kind == AGENT_NOTIFY_MOVE_STOPPED) go(record.agent);
        };
        for (uint32_t agent = 1; agent <= c.count; ++agent) go(agent);
        for (uint32_t half = 0; half < 2 * c.seconds; ++half) {
            for (uint32_t frame = 0; frame < 15; ++frame) {
                Context()->leadMs = 0;
                AgentAdvanceTime(33);
            }
            AddBodies(&digest, c.count);
        }
        OnNotify() = nullptr;
        return digest.hash;
    }
};

constexpr CrowdCase CROWD_CASES[] = {
    {"a dense crowd across four cells", 1, 160, 3000, 0, false, 8, 0xa6be692a85c735d3ull},
    {"a crowd over the whole map round obstacles", 2, 200, 10000, 12, false, 8, 0x2060904be5b2624ull},
    {"a mixed crowd", 3, 150, 5000, 6, true, 10, 0x699a103238830343ull},
    {"a sparse mixed crowd", 4, 60, 10000, 3, true, 15, 0xe04428efdb8a03c6ull},
};

TEST_F(AgentCrowd, SeededCrowdsKeepTheirOutcomes) {
    for (const CrowdCase& c : CROWD_CASES) {
        SCOPED_TRACE(c.name);
        const uint64_t digest = Run(c);
        EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
        AgentClearAll(1);
        FakeMapPathReset();
    }
}

}  // namespace
