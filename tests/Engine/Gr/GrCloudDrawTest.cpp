/*
 * Draws small hand-built clouds into plain vectors and compares the vertices and indices with
 * fixed numbers. Cloud creates the object, Put writes particles straight into its array so that no
 * emitter or update step takes part, and Draw sizes its buffers from the object's own counts
 * before calling Output. Draw reads m_world and m_view, which start as identity, so a test that
 * wants another view sets them first. In the indexed quad form, corner k of particle j is vertex 4
 * * j + k.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrCloudVertex.h"
#include "Engine/Gr/GrTransform.h"
#include "GrTestDevice.h"

// Cloud drawing: the counts and indices the back end is told, ramps and their lookup,
// flip-books, the three particle forms and back-to-front sorting.

namespace {

struct CloudOut {
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
};

class GrCloudDrawFixture : public testing::Test {
protected:
    void SetUp() override {
        GrTest::BeInteractive();
        GrMatrixIdentity(&m_world);
        GrMatrixIdentity(&m_view.m_view);
    }
    void TearDown() override {
        for (HGrCloud c : m_clouds) HandleClose(HandleOf(c));
    }
    HGrCloud Cloud(GrCloudMinMax lifetime, uint32_t flags, float size = 1) {
        MathVec3 zero = {0, 0, 0};
        HGrCloud c = GrCloudCreate(0, size, &zero, &zero, 0, lifetime, 0, nullptr, flags);
        m_clouds.push_back(c);
        return c;
    }
    static CIGrCloud* Object(HGrCloud c) { return IGrCloudFromHandle(c); }
    static void Put(HGrCloud c, MathVec3 position, float age = 0, uint32_t variant = 0) {
        // The particle lifetime of 100 plays no part in the ramp lookup, which goes by the cloud's
        // longest lifetime: in a cloud of lifetime 1, age 0.5 reads entry 30 of 61.
        Object(c)->m_particleArray.Add({position, {}, {}, 1, age, 100, variant});
    }
    CloudOut Draw(HGrCloud c, uint32_t drawFlags = 0) {
        CIGrCloud* o = Object(c);
        CloudOut out;
        // Both counts depend on the particles and flags of the moment, so they are asked for at
        // each draw.
        out.vertices.resize(o->GetVertexCount());
        out.indices.resize(o->GetIndexCount());
        uint32_t transformed = 0;
        o->Output((uint32_t)out.vertices.size(), out.vertices.data(), o->GetVertexFvf(), (uint32_t)out.indices.size(),
                  out.indices.data(), &m_world, &m_view, &transformed, drawFlags);
        EXPECT_EQ(transformed, 1u);
        return out;
    }

    GrMatrix m_world;
    GrFrustum m_view;
    std::vector<HGrCloud> m_clouds;
};

// The world scale s comes from the runtime's table-driven root, good to about 0.4%.
constexpr float ROOT_TOLERANCE = 0.005f;

// reach: the largest corner offset from the particle, which carries the root's error.
void ExpectAt(const CloudVertex& v, float x, float y, float z, float reach = 1) {
    EXPECT_NEAR(v.x, x, ROOT_TOLERANCE * reach);
    EXPECT_NEAR(v.y, y, ROOT_TOLERANCE * reach);
    EXPECT_NEAR(v.z, z, ROOT_TOLERANCE * reach);
}

TEST_F(GrCloudDrawFixture, QuadsAreIndexedAndTrianglesAreNot) {
    HGrCloud quads = Cloud({1, 1}, GR_CLOUD_QUAD_GEOMETRY);
    HGrCloud triangles = Cloud({1, 1}, 0);
    for (HGrCloud c : {quads, triangles})
        for (float x : {0.0f, 1.0f, 2.0f}) Put(c, {x, 0, 0});
    EXPECT_EQ(Object(quads)->GetVertexFvf(), 0x109u);
    CloudOut q = Draw(quads);
    EXPECT_EQ(q.vertices.size(), 12u);
    // Each quad adds 4 to the pattern 0, 1, 3, 3, 1, 2, so its two triangles share the edge
    // between corners 1 and 3.
    const std::vector<uint16_t> want = {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6, 8, 9, 11, 11, 9, 10};
    EXPECT_EQ(q.indices, want);
    CloudOut t = Draw(triangles);
    EXPECT_EQ(t.vertices.size(), 9u);
    EXPECT_TRUE(t.indices.empty());
}

TEST_F(GrCloudDrawFixture, CameraFacingCornersFollowTheViewAndTheWorldScale) {
    HGrCloud quads = Cloud({1, 1}, GR_CLOUD_QUAD_GEOMETRY, 3);
    HGrCloud triangles = Cloud({1, 1}, 0, 3);
    // World: scale 2 and a move by (10, 0, 0); view: a quarter turn about z (x → y).
    const float w0[4] = {2, 0, 0, 10}, w1[4] = {0, 2, 0, 0}, w2[4] = {0, 0, 2, 0};
    GrMatrixFromRows(&m_world, w0, w1, w2);
    const float v0[4] = {0, 1, 0, 0}, v1[4] = {-1, 0, 0, 0}, v2[4] = {0, 0, 1, 0};
    GrMatrixFromRows(&m_view.m_view, v0, v1, v2);
    Put(quads, {1, 0, 0});
    Put(triangles, {1, 0, 0});
    // s = 2, size 3: the view-space square (±1, ±1) × 3 taken back to world (x, y) → (-y, x).
    CloudOut q = Draw(quads);
    // The particle lands at x = 2 * 1 + 10 = 12 and the half side is 3 * 2 / 2 = 3. View (-3, 3)
    // turns back to the world offset (-3, -3). Reach 10 covers the largest offset here, the
    // triangle's 9.
    ExpectAt(q.vertices[0], 12 - 3, -3, 0, 10);  // view (-1, +1)
    ExpectAt(q.vertices[1], 12 - 3, 3, 0, 10);   // view (+1, +1)
    ExpectAt(q.vertices[2], 12 + 3, 3, 0, 10);
    ExpectAt(q.vertices[3], 12 + 3, -3, 0, 10);
    EXPECT_EQ(q.vertices[2].u, 1);
    EXPECT_EQ(q.vertices[2].v, 1);
    EXPECT_EQ(q.vertices[3].u, 0);
    // σ = size × s = 6: view (0, 9), (6, -3), (-6, -3).
    CloudOut t = Draw(triangles);
    ExpectAt(t.vertices[0], 12 - 9, 0, 0, 10);
    ExpectAt(t.vertices[1], 12 + 3, 6, 0, 10);
    ExpectAt(t.vertices[2], 12 + 3, -6, 0, 10);
    // Texture coordinates run from 0 to 1 over the quad's ±3 square, which the triangle just
    // encloses, and go on past it: u = 0.5 + x / 6 gives -0.5 at x = -6, and v = 0.5 - y / 6 gives
    // -1 at y = 9.
    EXPECT_EQ(t.vertices[0].u, 0.5f);
    EXPECT_EQ(t.vertices[0].v, -1);
    EXPECT_EQ(t.vertices[2].u, -0.5f);
}

TEST_F(GrCloudDrawFixture, FlatQuadsLieInTheXyPlaneTurnedByTheirVariant) {
    HGrCloud c = Cloud({1, 1}, GR_CLOUD_FLAT_QUADS);
    EXPECT_EQ(Object(c)->m_flags, GR_CLOUD_FLAT_QUADS | GR_CLOUD_QUAD_GEOMETRY);
    Put(c, {0, 0, 4}, 0, 0);
    Put(c, {0, 0, 4}, 0, 2);
    CloudOut out = Draw(c);
    // Flat corners lie half the size from the centre, so the side is about 0.71 for size 1.
    ExpectAt(out.vertices[0], 0.5f, 0, 4);
    ExpectAt(out.vertices[1], 0, -0.5f, 4);
    ExpectAt(out.vertices[2], -0.5f, 0, 4);
    ExpectAt(out.vertices[3], 0, 0.5f, 4);
    const float h = 0.5f * std::sqrt(0.5f);  // 45°
    // Variant 2 turns the first corner from (0.5, 0) by 45° toward -y.
    ExpectAt(out.vertices[4], h, -h, 4);
    ExpectAt(out.vertices[5], -h, -h, 4);
}

TEST_F(GrCloudDrawFixture, SortingPutsTheFarthestParticleFirstAndKeepsTheOrder) {
    HGrCloud c = Cloud({1, 1}, GR_CLOUD_QUAD_GEOMETRY);
    Put(c, {0, 0, 5});
    Put(c, {0, 0, 9});
    Put(c, {0, 0, 7});
    // The unsorted draw comes first, because sorting rearranges the stored particles and the order
    // 5, 9, 7 is then gone.
    CloudOut plain = Draw(c);
    EXPECT_NEAR(plain.vertices[0].z, 5, 1e-6);  // no sorting flag: as stored
    for (uint32_t flag : {0x20000u, 0x40000u, 0x80000u}) {
        SCOPED_TRACE(flag);
        CloudOut sorted = Draw(c, flag);
        EXPECT_NEAR(sorted.vertices[0].z, 9, 1e-6);
        EXPECT_NEAR(sorted.vertices[4].z, 7, 1e-6);
        EXPECT_NEAR(sorted.vertices[8].z, 5, 1e-6);
        // The sort works in the cloud's own array, not in a copy, so an index into it may name
        // another particle after a sorted draw.
        EXPECT_EQ(Object(c)->m_particleArray[0].position.z, 9);
    }
}

TEST_F(GrCloudDrawFixture, RampLengthFollowsTheLongestLifetime) {
    struct RampCase {
        GrCloudMinMax lifetime;
        uint32_t n;
        float rate;
    };
    // The table has 60 entries per second of the longest life, plus one for age 0: 2 * 60 + 1 =
    // 121. Ten seconds would need 601, so it is held to 256 and the rate drops to 255 / 10 = 25.5.
    // For 0.01 s, 0.6 truncates to 0, which leaves one entry and rate 0.
    const RampCase cases[] = {{{1, 2}, 121, 60}, {{5, 10}, 256, 25.5f}, {{0.01f, 0.01f}, 1, 0}};
    const float times[2] = {0, 1};
    const uint32_t colors[2] = {0xFF000000, 0xFFFFFFFF};
    for (const RampCase& rc : cases) {
        SCOPED_TRACE(rc.n);
        HGrCloud c = Cloud(rc.lifetime, GR_CLOUD_QUAD_GEOMETRY);
        GrCloudSetColorRamp(c, 2, times, colors);
        EXPECT_EQ(Object(c)->m_colorRamp.Count(), rc.n);
        EXPECT_FLOAT_EQ(Object(c)->m_rampRate, rc.rate);
        Put(c, {0, 0, 0}, 100);  // past the longest life: the last entry
        EXPECT_EQ(Draw(c).vertices[0].color, Object(c)->m_colorRamp[rc.n - 1]);
    }
}

TEST_F(GrCloudDrawFixture, ParticlesTakeTheirColourAndSizeFromTheRampsByAge) {
    HGrCloud c = Cloud({1, 1}, GR_CLOUD_QUAD_GEOMETRY);
    const float times[2] = {0, 1};
    const uint32_t colors[2] = {0xFFFF0000, 0xFF0000FF};
    const float scales[2] = {2, 4};
    GrCloudSetScaleRamp(c, 2, times, scales);
    GrCloudSetColorRamp(c, 2, times, colors);
    ASSERT_EQ(Object(c)->m_scaleRamp.Count(), 61u);
    // m_size becomes the largest key in place of the size 1 given at creation.
    EXPECT_EQ(Object(c)->m_size, 4);
    Put(c, {0, 0, 0}, 0.5f);  // entry 30
    Put(c, {0, 0, 0}, 0);
    CloudOut out = Draw(c, GR_EFFECT_DRAW_HALVE);
    EXPECT_EQ(out.vertices[0].color, GrEffectHalveColor(0xFF7F007F));  // an even blend, truncated
    // Halving shifts each byte down by one, alpha included: FF becomes 7F and 7F becomes 3F.
    EXPECT_EQ(out.vertices[0].color, 0x7F3F003Fu);
    EXPECT_NEAR(out.vertices[1].x - out.vertices[0].x, 3, 3 * ROOT_TOLERANCE);  // size 3 at half its life
    EXPECT_EQ(out.vertices[4].color, 0x7F7F0000u);
    EXPECT_NEAR(out.vertices[5].x - out.vertices[4].x, 2, 2 * ROOT_TOLERANCE);
}

TEST_F(GrCloudDrawFixture, SingleKeysSetOneColourOrOneSize) {
    HGrCloud c = Cloud({1, 2}, GR_CLOUD_QUAD_GEOMETRY);
    const float times[3] = {0, 0.5f, 1};
    const uint32_t color = 0xFF204060;
    GrCloudSetColorRamp(c, 1, times, &color);
    EXPECT_EQ(Object(c)->m_colorRamp.Count(), 1u);
    EXPECT_EQ(Object(c)->m_rampRate, 0);
    const float scales[3] = {0.5f, 3, 1};
    GrCloudSetScaleRamp(c, 3, times, scales);  // the colour ramp grows to match, one colour
    // One m_rampRate serves both ramps, so their lengths must agree and the lone colour is
    // repeated up to entry 2 * 60 = 120.
    ASSERT_EQ(Object(c)->m_colorRamp.Count(), 121u);
    EXPECT_EQ(Object(c)->m_colorRamp[120], color);
    EXPECT_EQ(Object(c)->m_size, 3);
    GrCloudSetColorRamp(c, 1, times, &color);  // beside a scale ramp it keeps the length
    EXPECT_EQ(Object(c)->m_colorRamp.Count(), 121u);
    const float single = 2.5f;
    GrCloudSetScaleRamp(c, 1, times, &single);
    // A single scale key removes the ramp instead of leaving one entry, and m_size alone then
    // gives the size.
    EXPECT_EQ(Object(c)->m_scaleRamp.Count(), 0u);
    EXPECT_EQ(Object(c)->m_size, 2.5f);
}

TEST_F(GrCloudDrawFixture, FlipbookCellsStepWithAgeFromTheFirstCell) {
    HGrCloud c = Cloud({1, 1}, 0);
    GrCloudSetFlipbook(c, 4, 2, 1, 3, 10);
    // The cloud was created with triangles, whose coordinates run outside 0 to 1 and would show
    // neighbouring cells, so a flip-book needs quads.
    EXPECT_TRUE(Object(c)->m_flags & GR_CLOUD_QUAD_GEOMETRY);
    EXPECT_EQ(Object(c)->m_flipbook->cells.Count(), 24u);
    // At ten steps a second from entry 1, age 0.12 is one step on and age 0.2 is two: 1 + 2 = 3
    // wraps to entry 0 of the three.
    for (float age : {0.0f, 0.12f, 0.2f}) Put(c, {0, 0, 0}, age);
    CloudOut out = Draw(c);
    // Ages 0, 0.12, 0.2 show table entries 1, 2, 0: cells 2, 3, 1 of the 4 × 2 grid.
    const float wantLeft[3] = {0.5f, 0.75f, 0.25f};
    for (uint32_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_FLOAT_EQ(out.vertices[4 * j].u, wantLeft[j]);
        EXPECT_FLOAT_EQ(out.vertices[4 * j].v, 0);
        EXPECT_FLOAT_EQ(out.vertices[4 * j + 2].u, wantLeft[j] + 0.25f);
        EXPECT_FLOAT_EQ(out.vertices[4 * j + 2].v, 0.5f);
    }
}

TEST_F(GrCloudDrawFixture, MoreQuadsThanSixteenBitIndicesReachAreDrawnWithoutIndices) {
    HGrCloud c = Cloud({1, 1}, GR_CLOUD_QUAD_GEOMETRY);
    for (uint32_t j = 0; j < GR_CLOUD_MAX_INDEXED_QUADS; ++j) Put(c, {(float)j, 0, 0});
    EXPECT_EQ(Object(c)->GetIndexCount(), 6 * GR_CLOUD_MAX_INDEXED_QUADS);
    CloudOut atLimit = Draw(c);
    // The last index is corner 2 of the last quad, 4 * 16383 + 2. Corner 3 is 65535, the largest
    // 16-bit value, so one more quad could not be indexed.
    EXPECT_EQ(atLimit.indices.back(), 4 * GR_CLOUD_MAX_INDEXED_QUADS - 2);  // 65534: still in range
    Put(c, {-1, 0, 0});
    const uint32_t n = GR_CLOUD_MAX_INDEXED_QUADS + 1;
    EXPECT_EQ(Object(c)->GetIndexCount(), 0u);
    ASSERT_EQ(Object(c)->GetVertexCount(), 6 * n);
    CloudOut out = Draw(c);
    // Each quad as its two triangles, corners (0, 1, 3) and (3, 1, 2) of the indexed form.
    const uint32_t last = 6 * (n - 1);
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const CloudVertex& v = out.vertices[last + k];
        // The added particle at x = -1 is quad 0 moved by -1. Reading quad 0 through its indices
        // gives its corners in the order the form without indices must write them.
        const CloudVertex& want = atLimit.vertices[atLimit.indices[k]];  // quad 0's corners
        EXPECT_NEAR(v.x, want.x - 1, 1e-6);
        EXPECT_EQ(v.y, want.y);
        EXPECT_EQ(v.u, want.u);
        EXPECT_EQ(v.v, want.v);
    }
}

}  // namespace
