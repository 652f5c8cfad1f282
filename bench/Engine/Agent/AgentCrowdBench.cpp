// Agents moving with contacts over a 20,000-unit square for 60 simulated seconds: the agent
// engine (event-driven: a body is looked at when its segment ends or a contact, cell or
// obstacle event falls due) against DetourCrowd stepping the same agents at 30 Hz on a flat
// navigation mesh (it integrates every agent every frame and steers round its neighbours).
// A loose peer: both keep agents apart and give every arrived agent a new target, but the
// movement models differ. The counter sim_s_per_s is simulated seconds per real second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

constexpr float SIDE = 20000.0f;
constexpr float SPEED = 300.0f;          // units per second
constexpr float BODY_RADIUS = 30.0f;     // ours; the definition's gap of 56 makes 116 between two
constexpr float CROWD_RADIUS = 58.0f;    // the peer's: the same 116 between two centres
constexpr uint32_t SIM_MS = 60000;
constexpr uint32_t FRAME_MS = 33;        // 30 Hz, as the peer steps
constexpr uint32_t SEED = 42;

struct Scenario {
    std::vector<float> x, y;  // start points
    std::mt19937 random{SEED};
    float Coordinate() { return std::uniform_real_distribution<float>(500.0f, SIDE - 500.0f)(random); }
};

Scenario MakeScenario(uint32_t count) {
    Scenario s;
    for (uint32_t i = 0; i < count; ++i) {
        s.x.push_back(s.Coordinate());
        s.y.push_back(s.Coordinate());
    }
    return s;
}

// --- Ours --------------------------------------------------------------------------------

Scenario* s_ours;

// A new target for a predicted body, as the tracking's corrections give one: the body is
// nobody's to drive, so it keeps no history of its own moves.
void OursGo(uint32_t agent) {
    Agent* body = AgentContextGet()->world[WORLD_PREDICTED].agentArray[agent];
    body->m_movementToken = 1;
    body->MoveTo(AgentPoint{s_ours->Coordinate(), s_ours->Coordinate(), 0, 0}, 0, 0xFFFFFFFF);
}

// Bodies that arrived or stopped, with the frame from which they get a new target.
struct Idle {
    uint32_t agent, frame;
};
std::vector<Idle> s_idle;
uint32_t s_frame;
// A blocked body waits this many frames (a second) before it aims anew.
constexpr uint32_t BLOCKED_WAIT_FRAMES = 30;

void OursNotify(const AgentNotifyRecord* record) {
    // An arrival gets a new target after the frame, as the peer's agents do. A body that
    // stopped blocked waits a second, as a creature's thinking would: aiming anew at the
    // instant it stopped, a body wedged in a crowd stopped again at once and retried with
    // every timer that fired in the world until a random aim came free.
    if (record->kind != AGENT_NOTIFY_MOVE_DONE && record->kind != AGENT_NOTIFY_MOVE_STOPPED) return;
    if (!AgentIsValid(record->agent)) return;  // the clearing at the end
    s_idle.push_back({record->agent, s_frame + (record->kind == AGENT_NOTIFY_MOVE_STOPPED ? BLOCKED_WAIT_FRAMES : 1)});
}

void OursFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = OursNotify;
}

void BM_AgentEngine(benchmark::State& state) {
    uint32_t count = (uint32_t)state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        Scenario scenario = MakeScenario(count);
        s_ours = &scenario;
        PropContext* context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
        PropContextSet(context);
        AgentRegisterDef(1, OursFactory);
        MathRect map = {0, 0, SIDE, SIDE};
        AgentSetWorldRect(&map);
        for (uint32_t i = 0; i < count; ++i) {
            AgentCreateRecord record = {};
            record.agent = i + 1;
            record.agentDef = 1;
            record.flags = AGENT_FLAG_SOLID;
            record.point = {scenario.x[i], scenario.y[i], 0, 0};
            record.facingX = 1;
            record.facingCode = AGENT_FACING_FORWARD;
            record.maxSpeed = SPEED;
            record.moveSpeed = 1.0f;
            record.boundingRadius = BODY_RADIUS;
            record.targetPoint = record.segmentPoint = AGENT_INVALID_POSITION;
            AgentCreateBoth(record);
        }
        AgentNotifyRun(&AgentContextGet()->notifyQueue);
        for (uint32_t i = 0; i < count; ++i) OursGo(i + 1);
        state.ResumeTiming();
        for (uint32_t ms = 0; ms < SIM_MS; ms += FRAME_MS) {
            AgentContextGet()->leadMs = 0;  // as if the server's tick had just come
            AgentAdvanceTime(FRAME_MS);
            ++s_frame;
            std::vector<Idle> waiting;
            for (const Idle& idle : s_idle) {
                if (idle.frame <= s_frame) OursGo(idle.agent);
                else waiting.push_back(idle);
            }
            s_idle.swap(waiting);
        }
        state.PauseTiming();
        s_idle.clear();
        AgentClearAll(1);
        PropContextDestroy(context);
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] =
        benchmark::Counter((double)state.iterations() * SIM_MS / 1000.0, benchmark::Counter::kIsRate);
}

// --- The peer ----------------------------------------------------------------------------

// One square polygon over the whole map, in the peer's x-z ground plane.
dtNavMesh* FlatMesh() {
    const float cs = 10.0f, ch = 1.0f;
    const unsigned short n = (unsigned short)(SIDE / cs);
    const unsigned short verts[] = {0, 0, 0, 0, 0, n, n, 0, n, n, 0, 0};
    const unsigned short polys[] = {0, 1, 2, 3, 0xffff, 0xffff, 0xffff, 0xffff};
    const unsigned short flags[] = {1};
    const unsigned char areas[] = {0};
    dtNavMeshCreateParams params = {};
    params.verts = verts;
    params.vertCount = 4;
    params.polys = polys;
    params.polyFlags = flags;
    params.polyAreas = areas;
    params.polyCount = 1;
    params.nvp = 4;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = SIDE, params.bmax[1] = 1, params.bmax[2] = SIDE;
    params.walkableHeight = 2, params.walkableRadius = CROWD_RADIUS, params.walkableClimb = 1;
    params.cs = cs, params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int bytes = 0;
    if (!dtCreateNavMeshData(&params, &data, &bytes)) return nullptr;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (dtStatusFailed(mesh->init(data, bytes, DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

void BM_DetourCrowd(benchmark::State& state) {
    uint32_t count = (uint32_t)state.range(0);
    dtNavMesh* mesh = FlatMesh();
    if (!mesh) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 2048);
    for (auto _ : state) {
        state.PauseTiming();
        Scenario scenario = MakeScenario(count);
        dtCrowd* crowd = dtAllocCrowd();
        crowd->init((int)count, CROWD_RADIUS, mesh);
        const float* half = crowd->getQueryHalfExtents();
        dtQueryFilter filter;
        dtCrowdAgentParams params = {};
        params.radius = CROWD_RADIUS;
        params.height = 2;
        params.maxAcceleration = SPEED * 20;
        params.maxSpeed = SPEED;
        params.collisionQueryRange = CROWD_RADIUS * 8;
        params.pathOptimizationRange = CROWD_RADIUS * 30;
        params.separationWeight = 2;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        auto retarget = [&](int index) {
            float target[3] = {scenario.Coordinate(), 0, scenario.Coordinate()};
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(target, half, &filter, &ref, nearest);
            crowd->requestMoveTarget(index, ref, nearest);
        };
        for (uint32_t i = 0; i < count; ++i) {
            float pos[3] = {scenario.x[i], 0, scenario.y[i]};
            int index = crowd->addAgent(pos, &params);
            if (index >= 0) retarget(index);
        }
        state.ResumeTiming();
        for (uint32_t ms = 0; ms < SIM_MS; ms += FRAME_MS) {
            crowd->update(FRAME_MS * 0.001f, nullptr);
            for (int i = 0; i < (int)count; ++i) {
                const dtCrowdAgent* agent = crowd->getAgent(i);
                if (!agent->active) continue;
                float dx = agent->npos[0] - agent->targetPos[0], dz = agent->npos[2] - agent->targetPos[2];
                if (dx * dx + dz * dz < CROWD_RADIUS * CROWD_RADIUS) retarget(i);
            }
        }
        state.PauseTiming();
        dtFreeCrowd(crowd);
        state.ResumeTiming();
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    state.counters["sim_s_per_s"] =
        benchmark::Counter((double)state.iterations() * SIM_MS / 1000.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AgentEngine)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetourCrowd)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
