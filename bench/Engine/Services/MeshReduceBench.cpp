// Mesh reduction against meshopt_simplify at equal triangle counts (ours first, with a
// maximum cost; the peer then asked for the count ours reached), on 10k- and 100k-triangle
// bumpy grids; the adjacency on the same grids and on the case of every vertex on one plane
// x + y + z = c, where every coordinate sum falls in one key.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <meshoptimizer.h>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

struct Mesh {
    std::vector<float> vertices;  // x, y, z, u, v
    std::vector<uint16_t> indices;
};

// n x n quads (2n^2 triangles), gently bumpy; on the plane x + y + z = 0 when `plane`.
Mesh Grid(uint32_t n, bool plane) {
    Mesh m;
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x) {
            const float fx = (float)x, fy = (float)y;
            const float z = plane ? -fx - fy : 0.3f * std::sin(fx * 0.2f) * std::cos(fy * 0.15f);
            m.vertices.insert(m.vertices.end(), {fx, fy, z, fx / n, fy / n});
        }
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const uint16_t a = (uint16_t)(y * (n + 1) + x), b = a + 1, c = (uint16_t)(a + n + 1), d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
constexpr uint32_t STRIDE = 20;
constexpr float MAX_COST = 0.05f;

uint32_t Side(int64_t triangles) { return (uint32_t)std::sqrt((double)triangles / 2); }

void BM_MeshReduceByError(benchmark::State& state) {
    const Mesh m = Grid(Side(state.range(0)), false);
    const uint32_t vertices = (uint32_t)m.vertices.size() / 5;
    size_t out = 0;
    for (auto _ : state) {
        MeshAdjacency adj;
        MeshReduceAdjBuild(STRIDE, vertices, m.vertices.data(), (uint32_t)m.indices.size(), m.indices.data(), 0.1f,
                           &adj);
        Array<uint16_t> result;
        MeshReduceByError(FVF, vertices, m.vertices.data(), (uint32_t)m.indices.size(), m.indices.data(), 0, nullptr,
                          &adj, MAX_COST, 100, 100, &result);
        out = result.Count();
        benchmark::DoNotOptimize(result.Ptr());
    }
    state.counters["triangles_out"] = (double)out / 3;
}

void BM_MeshoptSimplify(benchmark::State& state) {
    const Mesh m = Grid(Side(state.range(0)), false);
    const uint32_t vertices = (uint32_t)m.vertices.size() / 5;
    // The count ours reaches.
    MeshAdjacency adj;
    MeshReduceAdjBuild(STRIDE, vertices, m.vertices.data(), (uint32_t)m.indices.size(), m.indices.data(), 0.1f, &adj);
    Array<uint16_t> ours;
    MeshReduceByError(FVF, vertices, m.vertices.data(), (uint32_t)m.indices.size(), m.indices.data(), 0, nullptr,
                      &adj, MAX_COST, 100, 100, &ours);
    const std::vector<unsigned> indices(m.indices.begin(), m.indices.end());
    std::vector<unsigned> dest(indices.size());
    float error = 0;
    size_t out = 0;
    for (auto _ : state) {
        out = meshopt_simplify(dest.data(), indices.data(), indices.size(), m.vertices.data(), vertices, STRIDE,
                               ours.Count(), 1.0f, 0, &error);
        benchmark::DoNotOptimize(dest.data());
    }
    state.counters["triangles_out"] = (double)out / 3;
    state.counters["triangles_target"] = (double)ours.Count() / 3;
    state.counters["peer_error"] = error;
}

void BM_MeshReduceAdjBuild(benchmark::State& state) {
    const Mesh m = Grid(Side(state.range(0)), state.range(1));
    const uint32_t vertices = (uint32_t)m.vertices.size() / 5;
    for (auto _ : state) {
        MeshAdjacency adj;
        benchmark::DoNotOptimize(MeshReduceAdjBuild(STRIDE, vertices, m.vertices.data(), (uint32_t)m.indices.size(),
                                                    m.indices.data(), 0.1f, &adj));
    }
}

}  // namespace

BENCHMARK(BM_MeshReduceByError)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptSimplify)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshReduceAdjBuild)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
