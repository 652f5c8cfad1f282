// One automatic-targeting pass (the facing search, then the proximity search) over 1,000
// views, against the floor: the same scores computed in a plain loop over every view of the
// array, without the manager's lists filtered by place. No peer library does this work.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Base/Rtl/Rand.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvView.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeAvNeighbours.h"

namespace {

constexpr uint32_t VIEWS = 1000;
constexpr uint32_t CANDIDATE = 0x800;  // a type every candidate filter passes

class CBenchView : public IAgentView::CAgentData {
public:
    explicit CBenchView(uint32_t agent) : CAgentData(agent, CANDIDATE) {}
    int Animate(int, float, Array<HModel>*) override { return 0; }
};

void Factory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = [](const AgentNotifyRecord*) {};
}

// Views spread over 8000 x 8000 units around the focus point, the camera looking along x.
void Populate() {
    FakeAgentWorldReset();
    AgentRegisterDef(1, Factory);
    FakeAvReset();
    FakeMapSetRect({-10000, -10000, 10000, 10000});
    AvInit();
    const float eye[3] = {0, 0, -1000}, target[3] = {100, 0, 0};
    AvSetCamera(eye, target);
    RandSeed(7, 11);
    for (uint32_t id = 1; id <= VIEWS; ++id) {
        FakeAgentAdd(id, 1, 0, {RandRangeFloat(-4000, 4000), RandRangeFloat(-4000, 4000), 0, 0});
        AvManagerAddAgent(new CBenchView(id));
    }
}

void Depopulate() {
    AvShutdown();
    FakeAgentWorldReset();
}

void BM_AutoTargetPass(benchmark::State& state) {
    Populate();
    AvSelectEnableFacing(true);
    AvSelectEnableProximity(true);
    for (auto _ : state) {
        AvSelectAutoUpdate(0.016f);
        benchmark::DoNotOptimize(AvSelectGetAuto());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * VIEWS);
    AvSelectEnableFacing(false);
    AvSelectEnableProximity(false);
    Depopulate();
}
BENCHMARK(BM_AutoTargetPass);

// The floor: every view of the array asked for the filters and scored in place.
void BM_AutoTargetFloor(benchmark::State& state) {
    Populate();
    const float* f = AvGetCameraDirection2D();
    const float* p = AvManagerFocusPoint();
    for (auto _ : state) {
        uint32_t best = 0, nearest = 0;
        float bestScore = 0, nearestSq = 40000;
        for (uint32_t id = 1; id < AvManagerArrayCount(); ++id) {
            IAgentView::CAgentData* view = ManagerFindAgent(id);
            float weight;
            if (!view) continue;
            float dx = view->m_pos[0] - p[0], dy = view->m_pos[1] - p[1], dz = view->m_pos[2] - p[2];
            if (view->MatchFilter(0x1f808, &weight)) {
                float sq = dx * dx + dy * dy;
                if (sq <= 1562500) {
                    float dist = std::sqrt(sq);
                    float near = std::fmax(0.0f, (168 - dist) / 168), far = std::fmax(0.0f, (12499.997f - dist) / 12499.997f);
                    float c = dist > 0 ? (dx * f[0] + dy * f[1]) / dist : 0;
                    float t = c > 0.5f ? 2 * (c - 0.5f) : 0;
                    float score = (0.2f * (1 - (1 - near) * (1 - near)) + near + (far - near) * t * t * t) / 1.2f;
                    if (score > bestScore) {
                        best = id;
                        bestScore = score;
                    }
                }
            }
            if (view->MatchFilter(0x301fe80, &weight)) {
                float sq = dx * dx + dy * dy + dz * dz;
                if (sq <= nearestSq) {
                    nearest = id;
                    nearestSq = sq;
                }
            }
        }
        benchmark::DoNotOptimize(best ? best : nearest);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * VIEWS);
    Depopulate();
}
BENCHMARK(BM_AutoTargetFloor);

}  // namespace
