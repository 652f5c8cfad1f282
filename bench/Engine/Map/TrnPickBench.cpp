// Ground picking: rays from a camera above down onto the terrain, through the terrain's own
// ray test and through the peer physics library's height-field ray cast (libbullet-dev) over
// the same heights, on the test map (64 x 64 cells) and on a 1024 x 1024-cell terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TrnBulletField.h"

namespace {

struct Ray {
    MathVec3 from, dir;
};

// The test map's height image as the content tool reads it: pixel 64 is sea level, 16 units
// a step, z growing downwards; the last vertex row and column repeat the image's.
TrnTerrain* TestMap() {
    const MathRect rect = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    TrnTerrain* t = TrnCreate(&rect, 0);
    std::ifstream in(std::string(TRN_BENCH_MAP_DIR) + "/terrain.pgm");
    std::stringstream words;
    for (std::string line; std::getline(in, line);) words << line.substr(0, line.find('#')) << ' ';
    std::string magic;
    uint32_t w = 0, h = 0, maxValue = 0;
    words >> magic >> w >> h >> maxValue;
    std::vector<float> z;
    for (int pixel; z.size() < (size_t)w * h && words >> pixel;) z.push_back(-(float)((pixel - 64) * 16));
    if (w != t->dims[0] || h != t->dims[1] || z.size() != (size_t)w * h) return t;
    for (uint32_t y = 0; y <= h; ++y)
        for (uint32_t x = 0; x <= w; ++x) t->mapMgr.heights.At(x, y) = z[(size_t)std::min(y, h - 1) * w + std::min(x, w - 1)];
    TrnMapComputeAllChunkRanges(&t->mapMgr);
    return t;
}

TrnTerrain* Large() {
    const MathRect rect = {0.0f, 0.0f, 1024 * TRN_XY_DIST, 1024 * TRN_XY_DIST};
    TrnTerrain* t = TrnCreate(&rect, 0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(-15.0f, 15.0f);
    for (uint32_t y = 0; y <= 1024; ++y)
        for (uint32_t x = 0; x <= 1024; ++x)
            t->mapMgr.heights.At(x, y) = -600.0f + 400.0f * std::sin((float)x * 0.03f) * std::cos((float)y * 0.02f) +
                                         jitter(rng);
    TrnMapComputeAllChunkRanges(&t->mapMgr);
    return t;
}

// A camera 1500 units above the ground looking down at angles a pointer gives, 25000 units.
std::vector<Ray> Rays(const TrnTerrain* t) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> ux(t->rect.x0, t->rect.x1), uy(t->rect.y0, t->rect.y1), tilt(-1.2f, 1.2f);
    std::vector<Ray> rays(1024);
    for (Ray& r : rays) {
        r.from = {ux(rng), uy(rng), -2100.0f};
        r.dir = {tilt(rng), tilt(rng), 1.0f};
        MathNormalize3(&r.dir);
    }
    return rays;
}

constexpr float REACH = 25000.0f;

void Ours(benchmark::State& state, TrnTerrain* (*make)()) {
    TrnTerrain* t = make();
    const std::vector<Ray> rays = Rays(t);
    uint32_t hits = 0;
    for (auto _ : state)
        for (const Ray& r : rays) {
            float distance = REACH;
            hits += TrnQueryIntersectRay(t, r.from, r.dir, &distance);
            benchmark::DoNotOptimize(distance);
        }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)rays.size());
    state.counters["hits"] = (double)hits / (double)state.iterations();
    TrnDestroy(t);
}

void Peer(benchmark::State& state, TrnTerrain* (*make)()) {
    TrnTerrain* t = make();
    const std::vector<Ray> rays = Rays(t);
    const TrnBulletField peer(t);
    uint32_t hits = 0;
    for (auto _ : state)
        for (const Ray& r : rays) {
            const MathVec3 to = {r.from.x + r.dir.x * REACH, r.from.y + r.dir.y * REACH, r.from.z + r.dir.z * REACH};
            float f = 1.0f;
            hits += peer.Cast(r.from, to, &f);
            benchmark::DoNotOptimize(f);
        }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)rays.size());
    state.counters["hits"] = (double)hits / (double)state.iterations();
    TrnDestroy(t);
}

void BM_PickTestMapOurs(benchmark::State& state) { Ours(state, TestMap); }
void BM_PickTestMapBullet(benchmark::State& state) { Peer(state, TestMap); }
void BM_PickLargeOurs(benchmark::State& state) { Ours(state, Large); }
void BM_PickLargeBullet(benchmark::State& state) { Peer(state, Large); }
BENCHMARK(BM_PickTestMapOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickTestMapBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickLargeOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickLargeBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
