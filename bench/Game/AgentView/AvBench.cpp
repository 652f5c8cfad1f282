// The agent views' frame (update plus culling and animation) at 100 and 1,000 views, and the
// region query at 1,000 views. The query answers, as its contract says, the views in the
// partition cells that cover the rectangle, more than lie in it; like for like, it is timed
// with its answer narrowed to the rectangle against a plain loop over the view array, the
// floor any region query has to beat or meet, after checking that both find the same views.
// The cell answer is timed too, its count beside it. No peer library does this work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvView.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeAvNeighbours.h"

namespace {

class CBenchView : public IAgentView::CAgentData {
public:
    explicit CBenchView(uint32_t agent) : CAgentData(agent, AV_TYPE_GADGET) { m_extent[2] = 36; }
    int Animate(int skip, float, Array<HModel>*) override {
        if (!skip) FadeByDistance();
        return 0;
    }
};

void Factory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = [](const AgentNotifyRecord*) {};
}

// Views spread over 8000 x 8000 units; every tenth one walks.
void Populate(uint32_t count) {
    FakeAgentWorldReset();
    AgentRegisterDef(1, Factory);
    FakeAvReset();
    FakeMapSetRect({-10000, -10000, 10000, 10000});
    AvInit();
    RandSeed(7, 11);
    for (uint32_t id = 1; id <= count; ++id) {
        FakeAgentAdd(id, 1, 0, {RandRangeFloat(-4000, 4000), RandRangeFloat(-4000, 4000), 0, 0});
        AvManagerAddAgent(new CBenchView(id));
    }
}

void Depopulate() {
    AvShutdown();
    FakeAgentWorldReset();
}

void BM_UpdateAndAnimate(benchmark::State& state) {
    uint32_t count = (uint32_t)state.range(0);
    Populate(count);
    const float eye[3] = {0, 0, -1000}, target[3] = {100, 0, 0};
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (uint32_t id = 10; id <= count; id += 10) FakeAgentGet(id)->position.x += (frame & 1) ? 5.0f : -5.0f;
        benchmark::DoNotOptimize(FakeAvFrame(0.016f, eye, target));
    }
    state.SetItemsProcessed((int64_t)state.iterations() * count);
    Depopulate();
}
BENCHMARK(BM_UpdateAndAnimate)->Arg(100)->Arg(1000);

const float QUERY_RECT[4] = {-1000, -1000, 1000, 1000};

bool InRect(const IAgentView::CAgentData* view) {
    const float* r = QUERY_RECT;
    return view->m_pos[0] >= r[0] && view->m_pos[0] <= r[2] && view->m_pos[1] >= r[1] && view->m_pos[1] <= r[3];
}

// The region query's answer narrowed to the rectangle itself.
void QueryExact(Array<uint32_t>* ids) {
    AvManagerEnumAgentsInRect(QUERY_RECT, AV_TYPE_GADGET, ids);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ids->Count(); ++i)
        if (InRect(AvFindGadget((*ids)[i]))) (*ids)[kept++] = (*ids)[i];
    ids->SetCount(kept);
}

struct CollectParam {
    Array<uint32_t>* ids;
};

// The floor: every view of the array, tested against the rectangle and the filter.
void PlainLoop(Array<uint32_t>* ids) {
    CollectParam param = {ids};
    AvManagerForEach(
        [](IAgentView::CAgentData* view, void* p) {
            float weight;
            if (InRect(view) && view->MatchFilter(AV_TYPE_GADGET, &weight)) ((CollectParam*)p)->ids->Add(view->m_agentId);
        },
        &param);
}

std::vector<uint32_t> Sorted(const Array<uint32_t>& ids) {
    std::vector<uint32_t> v(ids.Ptr(), ids.Ptr() + ids.Count());
    std::sort(v.begin(), v.end());
    return v;
}

// Both exact answers before timing: the same views.
void CheckExactAnswers(benchmark::State& state) {
    Array<uint32_t> ours, plain;
    QueryExact(&ours);
    PlainLoop(&plain);
    if (Sorted(ours) != Sorted(plain)) {
        std::fprintf(stderr, "the region query finds %u views in the rectangle, the plain loop %u\n", ours.Count(),
                     plain.Count());
        abort();
    }
    Array<uint32_t> cells;
    AvManagerEnumAgentsInRect(QUERY_RECT, AV_TYPE_GADGET, &cells);
    char label[120];
    std::snprintf(label, sizeof(label), "%u views in the rectangle (both), %u in its cells", ours.Count(),
                  cells.Count());
    state.SetLabel(label);
}

void QueryCells(Array<uint32_t>* ids) { AvManagerEnumAgentsInRect(QUERY_RECT, AV_TYPE_GADGET, ids); }

void BM_RegionQuery(benchmark::State& state, void (*query)(Array<uint32_t>*)) {
    Populate(1000);
    AvUpdate(0.016f);
    CheckExactAnswers(state);
    Array<uint32_t> ids;
    for (auto _ : state) {
        ids.SetCount(0);
        query(&ids);
        benchmark::DoNotOptimize(ids.Count());
    }
    state.counters["found"] = (double)ids.Count();
    Depopulate();
}
// Ours as its contract answers (the rectangle's cells), ours narrowed to the rectangle, and
// the plain loop over the view array.
BENCHMARK_CAPTURE(BM_RegionQuery, cells, QueryCells);
BENCHMARK_CAPTURE(BM_RegionQuery, exact, QueryExact);
BENCHMARK_CAPTURE(BM_RegionQuery, plain_loop, PlainLoop);

}  // namespace
