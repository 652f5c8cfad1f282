// The shadows' proximity sort of 1,000 shadows by their squared distance to the focus point,
// against std::sort with the same comparison over the same records. Two orders: shuffled
// (characters spread anew) and last frame's order with small moves (the usual frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Game/AgentView/AvShadowInternal.h"

namespace {

constexpr uint32_t SHADOWS = 1000;

struct Records {
    std::vector<IAvShadow::Shadow> shadows{SHADOWS};
    std::vector<IAvShadow::Shadow*> order;
    std::vector<float> keys;

    explicit Records(bool nearlySorted) {
        RandSeed(5, 9);
        for (uint32_t i = 0; i < SHADOWS; ++i) {
            float key = nearlySorted ? (float)i * 100.0f + RandRangeFloat(-150, 150) : RandRangeFloat(0, 1.6e7f);
            keys.push_back(key);
            order.push_back(&shadows[i]);
        }
    }
    // Every iteration sorts the same input.
    void Reset() {
        for (uint32_t i = 0; i < SHADOWS; ++i) {
            order[i] = &shadows[i];
            shadows[i].key = keys[i];
        }
    }
};

void BM_ProximitySort(benchmark::State& state) {
    Records records(state.range(0) != 0);
    for (auto _ : state) {
        records.Reset();
        IAvShadow::SortByKey(records.order.data(), SHADOWS);
        benchmark::DoNotOptimize(records.order.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * SHADOWS);
}
BENCHMARK(BM_ProximitySort)->Arg(0)->Arg(1)->ArgName("nearlySorted");

void BM_StdSort(benchmark::State& state) {
    Records records(state.range(0) != 0);
    for (auto _ : state) {
        records.Reset();
        std::sort(records.order.begin(), records.order.end(),
                  [](const IAvShadow::Shadow* a, const IAvShadow::Shadow* b) { return a->key < b->key; });
        benchmark::DoNotOptimize(records.order.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * SHADOWS);
}
BENCHMARK(BM_StdSort)->Arg(0)->Arg(1)->ArgName("nearlySorted");

}  // namespace
