// One cloth step of a 32x32 cloth (top row locked, structural and shear springs, 4 relaxation
// passes, gravity) against the floor: a straightforward Verlet loop over the same points and
// springs with exact square roots, without normals, bound or colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrClothInternal.h"

namespace {

// The grid has 32 * 32 = 1024 points, so every index fits the uint16_t used for spring pairs and
// triangles. Row 0 takes indices 0 to 31, and the floor's pinning relies on that row coming first.
constexpr uint32_t SIDE = 32;
constexpr uint32_t ITERATIONS = 4;
constexpr float SPACING = 2.0f;
const float GRAVITY[3] = {0, 0, -980};

// Spring s joins points pairs[2 * s] and pairs[2 * s + 1] at length rest[s], so pairs must stay
// twice as long as rest.
struct Grid {
    std::vector<MathVec3> positions;
    std::vector<uint16_t> pairs;
    std::vector<float> rest;
    std::vector<uint16_t> indices;
};

const Grid& TheGrid() {
    static const Grid s_grid = [] {
        Grid g;
        // y is cast before it is negated, because negating the unsigned value would wrap. Rows run
        // from z = 0 down to z = -62.
        for (uint32_t y = 0; y < SIDE; ++y)
            for (uint32_t x = 0; x < SIDE; ++x) g.positions.push_back({x * SPACING, 0, -(float)y * SPACING});
        auto spring = [&](uint32_t a, uint32_t b, float length) {
            g.pairs.push_back((uint16_t)a);
            g.pairs.push_back((uint16_t)b);
            g.rest.push_back(length);
        };
        for (uint32_t y = 0; y < SIDE; ++y)
            for (uint32_t x = 0; x < SIDE; ++x) {
                // For x = 3, y = 2 this is point 67, with springs to 68 on its right, 99 below and
                // 100 on the diagonal. The bounds checks drop springs that would leave the last
                // column or row.
                uint32_t i = y * SIDE + x;
                if (x + 1 < SIDE) spring(i, i + 1, SPACING);
                if (y + 1 < SIDE) spring(i, i + SIDE, SPACING);
                if (x + 1 < SIDE && y + 1 < SIDE) spring(i, i + SIDE + 1, SPACING * 1.41421356f);
                if (x + 1 < SIDE && y + 1 < SIDE) {
                    g.indices.insert(g.indices.end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + SIDE)});
                    g.indices.insert(g.indices.end(),
                                     {(uint16_t)(i + 1), (uint16_t)(i + SIDE + 1), (uint16_t)(i + SIDE)});
                }
            }
        return g;
    }();
    return s_grid;
}

void BM_ClothStep(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles on an iteration
    // count; the static makes the context only once, before any cloth exists.
    static bool s_interactive = [] {
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        return true;
    }();
    benchmark::DoNotOptimize(s_interactive);
    const Grid& g = TheGrid();
    // Each vertex is five floats, with x and z reused as u and v.
    std::vector<float> vertices;  // position and one (u, v) pair
    for (const MathVec3& p : g.positions) vertices.insert(vertices.end(), {p.x, p.y, p.z, p.x, p.z});
    HGrCloth cloth = GrClothCreate(1, (uint32_t)g.positions.size(), vertices.data(), (uint32_t)g.indices.size(),
                                   g.indices.data(), SIDE, nullptr, 0, nullptr, 0, nullptr, GR_CLOTH_NORMALIZE_NORMALS);
    GrClothSetSprings(cloth, 0, (uint32_t)g.rest.size(), g.pairs.data(), g.rest.data());
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    GrClothPose pose = {0, &identity, 1, [](void*, uint32_t) { return (const GrMatrix*)nullptr; }, nullptr};
    // Resolved once here so that the timed loop holds only the update itself.
    CIGrCloth* c = IGrClothFromHandle(cloth);
    // The cloth is not reset between iterations, so each step continues from the pose the last one
    // left.
    for (auto _ : state) {
        IGrClothUpdate(c, GR_CLOTH_STEP, ITERATIONS, &pose, GRAVITY, 1.0f);
        benchmark::DoNotOptimize(c->m_cps[0].Current());
    }
    state.SetItemsProcessed(state.iterations() * g.positions.size());
    HandleClose(HandleOf(cloth));
}
BENCHMARK(BM_ClothStep);

// The floor: integrate, relax with exact lengths, pin the top row.
void BM_VerletFloor(benchmark::State& state) {
    const Grid& g = TheGrid();
    // Equal current and previous positions mean the points start at rest.
    std::vector<MathVec3> current = g.positions, previous = g.positions;
    std::vector<MathVec3> pinned(g.positions.begin(), g.positions.begin() + SIDE);
    const float dt2 = GR_CLOTH_STEP * GR_CLOTH_STEP;
    for (auto _ : state) {
        for (size_t i = 0; i < current.size(); ++i) {
            // The old position is kept in c because current[i] is overwritten before previous[i]
            // takes it. Velocity is stored nowhere else: it is the difference between the two
            // arrays.
            MathVec3 c = current[i];
            MathVec3 p = previous[i];
            current[i] = {2 * c.x - p.x + GRAVITY[0] * dt2, 2 * c.y - p.y + GRAVITY[1] * dt2,
                          2 * c.z - p.z + GRAVITY[2] * dt2};
            previous[i] = c;
        }
        for (uint32_t pass = 0; pass < ITERATIONS; ++pass) {
            for (size_t s = 0; s < g.rest.size(); ++s) {
                // Both ends are references, so each spring sees what earlier springs in the same
                // pass have moved; spring order affects the result.
                MathVec3& a = current[g.pairs[2 * s]];
                MathVec3& b = current[g.pairs[2 * s + 1]];
                MathVec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
                float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // Each end takes half the error. With length 3 and rest 2, k is 1/6, both ends
                // move 0.5 and the length becomes 2. Coincident points get k = 0, which avoids
                // dividing by zero.
                float k = length > 0 ? 0.5f * (length - g.rest[s]) / length : 0.0f;
                a = {a.x + d.x * k, a.y + d.y * k, a.z + d.z * k};
                b = {b.x - d.x * k, b.y - d.y * k, b.z - d.z * k};
            }
            // The top row is integrated and pulled like any other, then put back after every pass
            // so the next pass hangs from the right place. The next step copies these positions
            // into previous, so the row gathers no velocity.
            for (uint32_t i = 0; i < SIDE; ++i) current[i] = pinned[i];
        }
        benchmark::DoNotOptimize(current.data());
    }
    state.SetItemsProcessed(state.iterations() * current.size());
}
BENCHMARK(BM_VerletFloor);

}  // namespace
