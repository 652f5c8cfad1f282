// The zones: population of a large map through the zone partition against a scan of
// every zone (the ratio of the two is the partition's gain); a camera jump that refills
// every window over a 16 x 16-chunk map (detail 1 and 2); and the zone tests of the
// population (point-in-zone through the BSP, clearance from the edges) against a plain
// crossing-number loop and a plain segment-distance loop over the same polygons, the floor
// of what such a test can cost. Model calls are stand-ins.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnInternal.h"

using namespace IZones;

namespace {

const MathRect s_map{0, 0, 49152, 49152};

std::vector<MathVec2> ZnBenchStar(std::mt19937& rng, float cx, float cy, uint32_t n, float r0, float r1) {
    std::uniform_real_distribution<float> radius(r0, r1);
    std::vector<MathVec2> v;
    for (uint32_t i = 0; i < n; ++i) {
        const double a = -2 * M_PI * i / n;
        const float r = radius(rng);
        v.push_back({(float)(cx + r * std::cos(a)), (float)(cy + r * std::sin(a))});
    }
    return v;
}

struct ZnBenchMap {
    ZnZones* zones;
    TrnTerrain* terrain;
    std::vector<char16_t> names;

    explicit ZnBenchMap(uint32_t detail) {
        ZnSetDetail(detail);
        MapParams params{};
        params.rect = s_map;
        zones = ZnCreate(&params, 0);
        terrain = TrnCreate(&s_map, 0);
        ZnSetTerrain(zones, terrain);
        // One layer per level, 2 to 4 models at levels 1-4.
        const uint32_t fade[5] = {0, 1, 1, 2, 2}, counts[5] = {1, 2, 2, 3, 4};
        const float radius[5] = {5, 15, 30, 60, 120}, keepOut[5] = {0, 20, 40, 80, 200};
        const float density[5] = {0.8f, 0.6f, 0.5f, 0.4f, 0.3f}, scale[5] = {0, 0.2f, 0.3f, 0.3f, 0.1f};
        const uint8_t pattern[5] = {0, 1, 2, 0, 3};
        const float weights[12] = {1, 0.5f, 1, 0.5f, 1, 0.3f, 0.6f, 1, 0.25f, 0.5f, 0.75f, 1};
        const uint32_t flags[12] = {0};
        std::vector<const char16_t*> list(12, u"tree");
        list[0] = u"cover";
        const DefFields f{5, 12, fade, radius, keepOut, density, scale, pattern, counts, weights, flags};
        ZnDefCreate(&zones->defs, 1, detail, f, list.data());
        const char16_t* cover = u"cover";
        const uint8_t code = 2;
        ZnCoverTexturesRegister(&zones->models, 1, &cover, &code);
        std::mt19937 rng(16);
        for (int k = 0; k < 24; ++k) {
            const std::vector<MathVec2> v =
                ZnBenchStar(rng, 4000.0f + 8000.0f * (k % 6), 6000.0f + 9000.0f * (k / 6), 40, 1500, 4500);
            Zone* z =
                ZnZoneSetAddZone(&zones->set, 1, (uint32_t)v.size(), v.data(), (uint32_t)k, 0, 0xFFFFFFFFu, nullptr);
            ZnZoneSetInsertZone(&zones->set, z);
        }
    }
    ~ZnBenchMap() {
        ZnFree(zones);
        TrnDestroy(terrain);
        ZnSetDetail(1);
    }
};

void ZnBenchJump(benchmark::State& state) {
    ZnBenchMap map((uint32_t)state.range(0));
    bool far = false;
    for (auto _ : state) {
        const float x = far ? 40000.0f : 9000.0f, y = far ? 38000.0f : 10000.0f;
        ZnUpdate(map.zones, {x, y, -1000}, {x, y + 100, 0});
        far = !far;
    }
    state.SetLabel("ms per jump = real time");
}

struct ZnBenchPolys {
    ZoneSet set{};
    DefStore defs;
    std::vector<std::vector<MathVec2>> polys;
    std::vector<Zone*> zones;
    std::vector<MathVec2> points;

    ZnBenchPolys() {
        ZnDefStoreInit(&defs);
        ZnZoneSetInit(&set, s_map, false);
        set.defs = &defs;
        std::mt19937 rng(3);
        for (int k = 0; k < 16; ++k) {
            polys.push_back(ZnBenchStar(rng, 5000, 5000, 20 + 5 * (uint32_t)k, 1000, 4000));
            const auto& v = polys.back();
            zones.push_back(ZnZoneSetAddZone(&set, 0, (uint32_t)v.size(), v.data(), 0, 0, 0xFFFFFFFFu, nullptr));
        }
        std::uniform_real_distribution<float> c(500, 9500);
        for (int i = 0; i < 1024; ++i) points.push_back({c(rng), c(rng)});
    }
    ~ZnBenchPolys() {
        ZnZoneSetDestroy(&set);
        ZnDefStoreDestroy(&defs);
    }
};

ZnBenchPolys& Polys() {
    static ZnBenchPolys s_polys;
    return s_polys;
}

bool ZnBenchCrossing(const std::vector<MathVec2>& v, MathVec2 p) {
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    return inside;
}

void ZnBenchPointInZone(benchmark::State& state) {
    ZnBenchPolys& p = Polys();
    for (auto _ : state)
        for (size_t z = 0; z < p.zones.size(); ++z)
            for (const MathVec2& pt : p.points) benchmark::DoNotOptimize(ZnZoneContainsPoint(&p.set, p.zones[z], pt));
    state.SetItemsProcessed(state.iterations() * (int64_t)(p.zones.size() * p.points.size()));
}

void ZnBenchPointInZoneFloor(benchmark::State& state) {
    ZnBenchPolys& p = Polys();
    for (auto _ : state)
        for (const auto& v : p.polys)
            for (const MathVec2& pt : p.points) benchmark::DoNotOptimize(ZnBenchCrossing(v, pt));
    state.SetItemsProcessed(state.iterations() * (int64_t)(p.zones.size() * p.points.size()));
}

void ZnBenchClearance(benchmark::State& state) {
    ZnBenchPolys& p = Polys();
    for (auto _ : state)
        for (size_t z = 0; z < p.zones.size(); ++z)
            for (const MathVec2& pt : p.points) benchmark::DoNotOptimize(ZnZoneClearance(&p.set, p.zones[z], pt, 40));
    state.SetItemsProcessed(state.iterations() * (int64_t)(p.zones.size() * p.points.size()));
}

// Inside and at least radius from every edge, by the plain loops.
void ZnBenchClearanceFloor(benchmark::State& state) {
    ZnBenchPolys& p = Polys();
    for (auto _ : state)
        for (const auto& v : p.polys)
            for (const MathVec2& pt : p.points) {
                bool clear = ZnBenchCrossing(v, pt);
                for (size_t i = 0, j = v.size() - 1; clear && i < v.size(); j = i++)
                    clear = MathDistSqPointSegment2(&pt, &v[j], &v[i]) >= 40 * 40;
                benchmark::DoNotOptimize(clear);
            }
    state.SetItemsProcessed(state.iterations() * (int64_t)(p.zones.size() * p.points.size()));
}

// Population of a large map: 96 x 96 level-4 cells (147,456 units a side) holding 2,000
// zones of 24 vertices, 300 to 4,000 units across, with one layer at each of levels 2 to
// 4; every cell of those levels is populated as the path builder asks (the placement
// export). Argument 1 gathers each cell's zones through the partition, 0 scans every zone's
// bounds, as population did before the partition.
struct ZnBenchLargeMap {
    ZnZones* zones;
    TrnTerrain* terrain;

    ZnBenchLargeMap() {
        const MathRect rect{0, 0, 96 * 1536, 96 * 1536};
        MapParams params{};
        params.rect = rect;
        zones = ZnCreate(&params, 0);
        terrain = TrnCreate(&rect, 0);
        ZnSetTerrain(zones, terrain);
        const uint32_t fade[3] = {1, 2, 2}, counts[3] = {1, 1, 1};
        const float radius[3] = {30, 60, 160}, keepOut[3] = {40, 80, 200};
        const float density[3] = {0.5f, 0.6f, 0.7f}, scale[3] = {0, 0, 0.2f};
        const uint8_t pattern[3] = {2, 1, 0};
        const float weights[3] = {1, 1, 1};
        const uint32_t flags[3] = {0};
        const char16_t* names[3] = {u"tree", u"tree", u"tree"};
        const DefFields f{3, 3, fade, radius, keepOut, density, scale, pattern, counts, weights, flags};
        ZnDefCreate(&zones->defs, 1, 1, f, names);
        std::mt19937 rng(181);
        std::uniform_real_distribution<float> at(0, rect.x1);
        for (uint32_t k = 0; k < 2000; ++k) {
            const std::vector<MathVec2> v = ZnBenchStar(rng, at(rng), at(rng), 24, 150, 2000);
            Zone* z = ZnZoneSetAddZone(&zones->set, 1, (uint32_t)v.size(), v.data(), k, 0, 0xFFFFFFFFu, nullptr);
            ZnZoneSetInsertZone(&zones->set, z);
        }
    }
    ~ZnBenchLargeMap() {
        ZnFree(zones);
        TrnDestroy(terrain);
    }
};

void ZnBenchPopulate(benchmark::State& state) {
    static ZnBenchLargeMap s_filed, s_scanned;
    if (s_scanned.zones->set.partition.m_created) PartitionInit(&s_scanned.zones->set.partition);
    ZnBenchLargeMap& map = state.range(0) ? s_filed : s_scanned;
    Array<ZnPlacement> out;
    for (auto _ : state) {
        out.SetCount(0);
        ZnGetPlacements(map.zones, 2, 0, &out);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)out.Count());
    state.SetLabel(state.range(0) ? "partition" : "scan of every zone");
}

}  // namespace

BENCHMARK(ZnBenchPopulate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZnBenchJump)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZnBenchPointInZone);
BENCHMARK(ZnBenchPointInZoneFloor);
BENCHMARK(ZnBenchClearance);
BENCHMARK(ZnBenchClearanceFloor);
