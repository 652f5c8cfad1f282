// Mesh reduction against meshopt_simplify at equal triangle counts (ours first, with a
// maximum cost; the peer then asked for the count ours reached), on 10k- and 100k-triangle
// bumpy grids, with the error each leaves; the adjacency on the same grids and on the case of
// every vertex on one plane x + y + z = c, where every coordinate sum falls in one key.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The error a reduction leaves on a grid (a height field over x and y): for every input
// vertex, its squared distance to the plane of the reduced triangle over it, summed as a
// quadric error is, then given as RMS and maximum distance. Vertices no reduced triangle
// covers (the projection's rounding at shared edges) are skipped.
struct ReductionError {
    double rms = 0, max = 0;
};

template <typename Index>
ReductionError Error(const Mesh& m, uint32_t side, const Index* indices, size_t count) {
    const uint32_t cells = side + 1;
    std::vector<std::vector<uint32_t>> grid((size_t)cells * cells);
    auto at = [&](uint32_t i, int k) { return m.vertices[5 * (size_t)indices[i] + k]; };
    for (uint32_t t = 0; t + 3 <= count; t += 3) {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (uint32_t c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], at(t + c, k));
                hi[k] = std::max(hi[k], at(t + c, k));
            }
        for (uint32_t y = (uint32_t)lo[1]; y <= std::min((uint32_t)hi[1], side); ++y)
            for (uint32_t x = (uint32_t)lo[0]; x <= std::min((uint32_t)hi[0], side); ++x)
                grid[(size_t)y * cells + x].push_back(t);
    }
    double sum = 0, max = 0;
    size_t covered = 0;
    for (size_t v = 0; v < m.vertices.size(); v += 5) {
        const float px = m.vertices[v], py = m.vertices[v + 1], pz = m.vertices[v + 2];
        for (uint32_t t : grid[(size_t)py * cells + (size_t)px]) {
            const float ax = at(t, 0), ay = at(t, 1), bx = at(t + 1, 0), by = at(t + 1, 1), cx = at(t + 2, 0),
                        cy = at(t + 2, 1);
            const double d = (double)(bx - ax) * (cy - ay) - (double)(by - ay) * (cx - ax);
            if (d == 0) continue;
            const double u = ((double)(px - ax) * (cy - ay) - (double)(py - ay) * (cx - ax)) / d;
            const double w = ((double)(bx - ax) * (py - ay) - (double)(by - ay) * (px - ax)) / d;
            if (u < -1e-6 || w < -1e-6 || u + w > 1 + 1e-6) continue;
            const double z = at(t, 2) + u * (at(t + 1, 2) - at(t, 2)) + w * (at(t + 2, 2) - at(t, 2));
            // The distance to the triangle's plane: the height difference times the cosine of
            // the plane's slope.
            const double ux = bx - ax, uy = by - ay, uz = at(t + 1, 2) - at(t, 2);
            const double wx = cx - ax, wy = cy - ay, wz = at(t + 2, 2) - at(t, 2);
            const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            const double e = std::fabs(pz - z) * std::fabs(nz) / std::sqrt(nx * nx + ny * ny + nz * nz);
            sum += e * e;
            max = std::max(max, e);
            ++covered;
            break;
        }
    }
    return {covered ? std::sqrt(sum / (double)covered) : 0, max};
}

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
    const uint32_t side = Side(state.range(0));
    const ReductionError mine = Error(m, side, ours.Ptr(), ours.Count()), peer = Error(m, side, dest.data(), out);
    state.counters["ours_rms"] = mine.rms;
    state.counters["ours_max"] = mine.max;
    state.counters["peer_rms"] = peer.rms;
    state.counters["peer_max"] = peer.max;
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
