// Frustum culling, geoset picking and vertex conversion against plain GLM loops doing the
// same work: the engine's forms decide with the sphere and refine with the box only near a
// plane, reject triangles by outcodes before any arithmetic, and convert through
// straight-line converters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtx/intersect.hpp>
#include <limits>
#include <random>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfInternal.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// --- Frustum culling of 10k bounds ---------------------------------------------------------

// A 90° view along +z from the origin: four side planes, the depth plane at z = 1, 1000 deep.
constexpr float H = 0.70710678f;
// Normals point out of the view, so a positive n·p + d is outside. For the first plane, (10, 0, 5)
// gives about 3.54 and is out, while (5, 0, 10) gives -3.54 and is in. The depth plane must stay
// at index 4, where the GLM loop reads it.
const MathPlane FRUSTUM[5] = {{H, 0, -H, 0}, {0, H, -H, 0}, {-H, 0, -H, 0}, {0, -H, -H, 0}, {0, 0, -1, 1}};
constexpr float DEPTH_RANGE = 1000;

// The fixed seed and the static give both culling benchmarks the same 10,000 bounds, built outside
// their timed loops.
const std::vector<GrBound>& Bounds() {
    static const std::vector<GrBound> s_bounds = [] {
        std::mt19937 rng(26);
        // The ranges reach behind the viewer, past the far limit and beyond the sides, so the set
        // mixes visible and culled bounds.
        std::uniform_real_distribution<float> xy(-1200, 1200), z(-200, 1400), size(0.5f, 40);
        std::vector<GrBound> out(10000);
        for (GrBound& b : out) {
            // Braced initialisers are evaluated left to right, which fixes the order of the random
            // draws. The half sizes in e are positive, so lo stays below hi on every axis.
            MathVec3 c = {xy(rng), xy(rng), z(rng)}, e = {size(rng), size(rng), size(rng)};
            MathVec3 lo = {c.x - e.x, c.y - e.y, c.z - e.z}, hi = {c.x + e.x, c.y + e.y, c.z + e.z};
            GrBoundFromBox(&b, &lo, &hi);
        }
        return out;
    }();
    return s_bounds;
}

void BM_CullBounds(benchmark::State& state) {
    const std::vector<GrBound>& bounds = Bounds();
    for (auto _ : state) {
        uint32_t visible = 0;
        float depthSum = 0;
        for (const GrBound& b : bounds) {
            float depth;
            // depth starts uninitialised, so it is summed only when the bound is reported visible.
            if (GrBoundCullFrustum(&b, FRUSTUM, DEPTH_RANGE, 0, nullptr, &depth)) ++visible, depthSum += depth;
        }
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(depthSum);
    }
    state.SetItemsProcessed(state.iterations() * bounds.size());
}
BENCHMARK(BM_CullBounds);

// The same decision as a plain loop: every plane against the sphere, then every plane
// against the box's nearest corner, then the depth.
void BM_CullBoundsGlm(benchmark::State& state) {
    const std::vector<GrBound>& src = Bounds();
    // The bounds are copied into GLM types before timing, so conversion costs the loop nothing.
    struct Plain {
        glm::vec3 c, e;
        float r;
    };
    std::vector<Plain> bounds;
    for (const GrBound& b : src)
        bounds.push_back({{b.m_center.x, b.m_center.y, b.m_center.z},
                          {b.m_boxExtent.x, b.m_boxExtent.y, b.m_boxExtent.z},
                          b.m_sphereRadius});
    glm::vec4 planes[5];
    for (int k = 0; k < 5; ++k) planes[k] = {FRUSTUM[k].nx, FRUSTUM[k].ny, FRUSTUM[k].nz, FRUSTUM[k].d};
    for (auto _ : state) {
        uint32_t visible = 0;
        float depthSum = 0;
        for (const Plain& b : bounds) {
            bool out = false;
            // The sphere is wholly outside once its centre lies further than its radius beyond a
            // plane; the first such plane ends the loop.
            for (int k = 0; k < 5 && !out; ++k) out = glm::dot(glm::vec3(planes[k]), b.c) + planes[k].w > b.r;
            // This is 1 - z of the centre, so it grows more negative with depth: z = 501 gives
            // -500.
            float d4 = glm::dot(glm::vec3(planes[4]), b.c) + planes[4].w;
            // Rejects spheres that lie wholly beyond z = 1001, the depth plane plus the range.
            out = out || d4 < -DEPTH_RANGE - b.r;
            for (int k = 0; k < 5 && !out; ++k) {
                glm::vec3 n(planes[k]);
                // This is the corner furthest inside the plane; if even it is outside, so is the
                // whole box. With centre (18, 0, 9) and extents of 4, the first plane is 6.36
                // away, which a sphere of radius 6.93 passes, but the corner (14, 0, 13) gives
                // 0.71 and the box is culled. A zero normal component leaves that axis at the
                // centre, where it adds nothing to the dot product.
                glm::vec3 corner = b.c - glm::sign(n) * b.e;
                out = glm::dot(n, corner) + planes[k].w > 0;
            }
            if (out) continue;
            ++visible;
            // Nearer bounds get larger values, measured at the sphere's near side. With d4 = -500
            // and radius 0 the result is about 0.5005; d4 = 0 gives 1, and d4 = -1000 gives
            // 0.0009765625.
            depthSum += ((DEPTH_RANGE + d4 - b.r) * 0.9990234375f) / DEPTH_RANGE + 0.0009765625f;
        }
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(depthSum);
    }
    state.SetItemsProcessed(state.iterations() * bounds.size());
}
BENCHMARK(BM_CullBoundsGlm);

// --- Picking on a 10k-triangle mesh ------------------------------------------------------------

// A 71 × 71 quad grid (10,082 triangles) in the plane z = 50, wound to face a query along +z.
struct Mesh {
    std::vector<MathVec3> vertices;
    std::vector<uint16_t> indices;
    HGrGeoset geoset = nullptr;
};

const Mesh& TheMesh() {
    static const Mesh s_mesh = [] {
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        Mesh m;
        // 72 points a side make 71 quads a side and 5184 vertices, which still fit 16-bit indices.
        const int n = 72;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) m.vertices.push_back({(float)x - 35.3f, (float)y - 35.7f, 50 + 0.01f * x});
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                // For x = 1, y = 0 the corners are 1, 2, 73 and 74, giving triangles (1, 73, 2)
                // and (2, 73, 74). Reversing this order would turn the faces away from the query.
                uint16_t a = (uint16_t)(y * n + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + n), d = (uint16_t)(c + 1);
                for (uint16_t i : {a, c, b, b, c, d}) m.indices.push_back(i);
            }
        m.geoset = GrGeosetCreate((uint32_t)m.vertices.size(), GR_FVF_POSITION, m.vertices.data(),
                                  (uint32_t)m.indices.size(), m.indices.data(), 0);
        return m;
    }();
    return s_mesh;
}

void BM_PickGeoset(benchmark::State& state) {
    const Mesh& mesh = TheMesh();
    MathVec3 origin = {0.2f, 0.3f, 0}, along = {0, 0, 1};
    for (auto _ : state) {
        // Reset for every query so that no earlier hit carries over.
        float distance = INF;
        benchmark::DoNotOptimize(GrGeosetIntersectCone(mesh.geoset, &origin, &along, 0, &distance));
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations() * mesh.indices.size() / 3);
}
BENCHMARK(BM_PickGeoset);

// The plain loop: the vertices through the world matrix, then every triangle through GLM's
// ray-triangle test, keeping the nearest (both windings, as GLM's test does).
void BM_PickGeosetGlm(benchmark::State& state) {
    const Mesh& mesh = TheMesh();
    // An identity matrix leaves the positions as they are, but the multiplication stays in the
    // timed loop as part of the work compared.
    glm::mat4 world(1.0f);
    std::vector<glm::vec3> moved(mesh.vertices.size());
    glm::vec3 origin(0.2f, 0.3f, 0), along(0, 0, 1);
    for (auto _ : state) {
        // Moving all vertices first transforms each one once, although neighbouring triangles
        // share them.
        for (size_t i = 0; i < moved.size(); ++i)
            moved[i] = glm::vec3(world * glm::vec4(mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, 1));
        float nearest = INF;
        for (size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
            glm::vec2 bary;
            float distance;
            // distance is read only after the test has reported a hit, since nothing initialises
            // it before that.
            if (glm::intersectRayTriangle(origin, along, moved[mesh.indices[t]], moved[mesh.indices[t + 1]],
                                          moved[mesh.indices[t + 2]], bary, distance) &&
                distance < nearest)
                nearest = distance;
        }
        benchmark::DoNotOptimize(nearest);
    }
    state.SetItemsProcessed(state.iterations() * mesh.indices.size() / 3);
}
BENCHMARK(BM_PickGeosetGlm);

// --- Vertex conversion -----------------------------------------------------------------------------

constexpr uint32_t VERTICES = 10000;

// The layout behind code 0x107: 36 bytes without padding. The converters receive bare pointers and
// a code, so the field order here must match the code.
struct V107 {
    float p[3];
    uint32_t group;
    float n[3], uv[2];
};
// Code 0x105: the same fields without the group, 32 bytes.
struct V105 {
    float p[3], n[3], uv[2];
};
// Code 0x101: position and texture coordinates only, 20 bytes.
struct V101 {
    float p[3], uv[2];
};

const std::vector<V107>& Source() {
    static const std::vector<V107> s_source = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> f(-1, 1);
        std::vector<V107> out(VERTICES);
        // Groups stay within 0 to 3, matching the four matrices.
        for (V107& v : out) v = {{f(rng), f(rng), f(rng)}, (uint32_t)(rng() % 4), {f(rng), f(rng), f(rng)}, {f(rng), f(rng)}};
        return out;
    }();
    return s_source;
}

// Each matrix turns by the same angle about z and moves by (g, 1, 2). Since 0.8² + 0.6² = 1,
// lengths are kept. In group 3, (1, 0, 0) becomes (3.8, 1.6, 2).
const GrMatrix* Matrices() {
    static GrMatrix s_m[4];
    for (int g = 0; g < 4; ++g)
        s_m[g] = GrMatrix{{{0.8f, -0.6f, 0, (float)g}, {0.6f, 0.8f, 0, 1}, {0, 0, 1, 2}}, GR_MATRIX_ROTATION};
    return s_m;
}

// Grouped vertices through their group's matrix into ungrouped ones (a registered triple).
void BM_ConvertTransform(benchmark::State& state) {
    const std::vector<V107>& source = Source();
    std::vector<V105> dest(VERTICES);
    const GrMatrix* m = Matrices();
    for (auto _ : state) {
        ConvertFvf(dest.data(), 0, 0x105, source.data(), 0x107, VERTICES, m, false);
        // Makes the compiler treat the written vertices as observed, so it cannot drop the
        // conversion.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_ConvertTransform);

// The same triple through the field-by-field generic path.
void BM_ConvertTransformGeneric(benchmark::State& state) {
    const std::vector<V107>& source = Source();
    std::vector<V105> dest(VERTICES);
    const GrMatrix* m = Matrices();
    for (auto _ : state) {
        // Called directly, with the same codes, source and matrices as BM_ConvertTransform, so the
        // two timings differ only in the path taken.
        IGrFvf::ConvertGeneric((uint8_t*)dest.data(), 0x105, (const uint8_t*)source.data(), 0x107, VERTICES, m, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_ConvertTransformGeneric);

void BM_ConvertTransformLoop(benchmark::State& state) {
    const std::vector<V107>& source = Source();
    std::vector<V105> dest(VERTICES);
    glm::mat4 m[4];
    for (int g = 0; g < 4; ++g) {
        const GrMatrix& r = Matrices()[g];
        m[g] = glm::mat4(1.0f);
        // GLM indexes by column and then row, GrMatrix by row and then column, hence the swapped
        // subscripts. The bottom row keeps its 0, 0, 0, 1 from the identity.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) m[g][j][i] = r.m[i][j];
    }
    for (auto _ : state) {
        for (uint32_t i = 0; i < VERTICES; ++i) {
            const V107& s = source[i];
            const glm::mat4& t = m[s.group & 0xFF];
            glm::vec3 p = glm::vec3(t * glm::vec4(s.p[0], s.p[1], s.p[2], 1));
            // The 3x3 part leaves out the translation, which must not affect directions. It needs
            // no inverse transpose because the matrices are pure rotations.
            glm::vec3 n = glm::mat3(t) * glm::vec3(s.n[0], s.n[1], s.n[2]);
            dest[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {s.uv[0], s.uv[1]}};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_ConvertTransformLoop);

// Dropping the normal (a registered triple) against a plain field copy.
void BM_ConvertDrop(benchmark::State& state) {
    std::vector<V105> source(VERTICES);
    for (uint32_t i = 0; i < VERTICES; ++i) source[i] = {{(float)i, 1, 2}, {0, 0, 1}, {0.5f, 0.5f}};
    std::vector<V101> dest(VERTICES);
    for (auto _ : state) {
        // The source has no group field and nothing is to be transformed, so no matrices are
        // passed.
        ConvertFvf(dest.data(), 0, 0x101, source.data(), 0x105, VERTICES, nullptr, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_ConvertDrop);

void BM_ConvertDropLoop(benchmark::State& state) {
    std::vector<V105> source(VERTICES);
    for (uint32_t i = 0; i < VERTICES; ++i) source[i] = {{(float)i, 1, 2}, {0, 0, 1}, {0.5f, 0.5f}};
    std::vector<V101> dest(VERTICES);
    for (auto _ : state) {
        for (uint32_t i = 0; i < VERTICES; ++i) {
            // Two copies are needed because uv sits at byte 24 in the source but at byte 12 in the
            // destination; 12 and 8 are the sizes of p and uv.
            memcpy(dest[i].p, source[i].p, 12);
            memcpy(dest[i].uv, source[i].uv, 8);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_ConvertDropLoop);

}  // namespace
