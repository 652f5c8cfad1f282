#include "Engine/Gr/GrLightning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Base/Rtl/RandCrt.h"
#include "Engine/Gr/GrCloudVertex.h"
#include "Engine/Gr/GrLightningInternal.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"
#include "support/LogCapture.h"

// Lightning: firing, target choice, ageing, restrikes and the ribbons handed to the back ends.

namespace {

using namespace GrTest;

const float ZERO_RANGE[2] = {0, 0};
const float LEFT[3] = {-5, 10, 0};
const float RIGHT[3] = {5, 10, 0};

struct Bolt {
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
};

class GrLightningFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
        GrMatrixIdentity(&m_identity);
    }
    void TearDown() override {
        for (HGrLightning l : m_objects) HandleClose(HandleOf(l));
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    // Bolts between exact end points (shape 2 with a zero range draws nothing).
    HGrLightning Make(uint32_t segments, float restrike = 0.0f, float jitter = 0.0f, float lifetime = 1.0f,
                      uint32_t flags = 0) {
        const float life[2] = {lifetime, lifetime};
        HGrLightning l = GrLightningCreate(0, life, restrike, segments, 0.0f, 4.0f, 0.5f, jitter, flags);
        EXPECT_NE(l, nullptr);
        m_objects.push_back(l);
        return l;
    }
    static CIGrLightning* Of(HGrLightning l) { return IGrLightningFromHandle(l); }
    // A source at LEFT striking targets of the mask, and its timer run to just before firing.
    static void AddSource(HGrLightning l, uint32_t targetMask, float period = 1.0f) {
        uint32_t index = GrLightningAddSource(l, GR_LIGHTNING_SHAPE_BALL, period, ZERO_RANGE, LEFT, targetMask);
        Of(l)->m_sources[index].timer = 0.0f;
    }
    static void AddTarget(HGrLightning l, const float* at = RIGHT) {
        GrLightningAddTarget(l, GR_LIGHTNING_SHAPE_BALL, ZERO_RANGE, at);
    }
    Bolt Draw(HGrLightning l, uint32_t drawFlags = 0) {
        CIGrLightning* c = Of(l);
        Bolt out;
        out.vertices.resize(c->GetVertexCount());
        out.indices.resize(c->GetIndexCount());
        uint32_t transformed = 7;
        c->Output(c->GetVertexCount(), out.vertices.data(), CloudVertex::Fvf, c->GetIndexCount(), out.indices.data(),
                  &m_identity, GrTransformGetFrustum(), &transformed, drawFlags);
        EXPECT_EQ(transformed, 0u);
        return out;
    }

    HGrDevice m_device = nullptr;
    std::vector<HGrLightning> m_objects;
    GrMatrix m_identity;
};

}  // namespace

// --- Creation ------------------------------------------------------------------------------------

TEST_F(GrLightningFixture, ZeroSegmentsAreRefused) {
    CLogCapture log;
    const float life[2] = {1, 1};
    EXPECT_EQ(GrLightningCreate(0, life, 0, 0, 0, 1, 1, 0, 0), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("0 segments"), std::string::npos);
}

TEST_F(GrLightningFixture, TargetsAndRangesAreChecked) {
    HGrLightning l = Make(1);
    for (int i = 0; i < 32; ++i) AddTarget(l);
    EXPECT_DEATH(AddTarget(l), "m_targets.Count\\(\\) < 32");
    const float reversed[2] = {3, 1};
    EXPECT_DEATH(GrLightningAddSource(l, 0, 1, reversed, LEFT, 1), "range.min <= range.max");
    EXPECT_DEATH(GrLightningSetTarget(l, 32, 0, ZERO_RANGE, LEFT), "index < m_targets.Count\\(\\)");
}

// --- Firing and ageing ---------------------------------------------------------------------------

TEST_F(GrLightningFixture, EverySetTargetCanBeStruck) {
    HGrLightning l = Make(1, 0.0f, 0.0f, 100.0f);
    for (int i = 0; i < 32; ++i) {
        const float at[3] = {(float)i, 0, 0};
        AddTarget(l, at);
    }
    AddSource(l, 0xFFFFFFFFu, 0.01f);
    RandCrtSeed(3);
    GrLightningUpdate(l, 1.0f, 1, 0xFFFFFFFFu);  // 100 firings
    std::set<uint32_t> struck;
    for (uint32_t i = 0; i < Of(l)->m_bolts.Count(); ++i) struck.insert(Of(l)->m_bolts[i].targetIndex);
    EXPECT_GE(Of(l)->m_bolts.Count(), 99u);
    EXPECT_EQ(struck.size(), 32u);
}

// Sources fire at their period; a source with no enabled target still runs its timer down
// by whole periods; a period of 0 means 0.01 s.
TEST_F(GrLightningFixture, SourcesFireAtTheirPeriod) {
    struct FireCase {
        float period;
        uint32_t sourceTargets;
        uint32_t enabledTargets;
        uint32_t bolts;
        float timerAfter;
    };
    const FireCase CASES[] = {
        {0.25f, 1, 1, 3, 0.15f},
        {0.25f, 2, 1, 0, 0.15f},  // mask shares no enabled target
        {0.0f, 1, 1, 90, 0.0f},   // every 0.01 s (the timer's float sum decides the last one)
        {0.25f, 1, 0, 0, 0.15f},
    };
    for (const FireCase& f : CASES) {
        SCOPED_TRACE(f.period);
        HGrLightning l = Make(1, 0.0f, 0.0f, 10.0f);
        AddTarget(l);
        AddTarget(l);
        AddSource(l, f.sourceTargets, f.period);
        GrLightningUpdate(l, 0.9f, 1, f.enabledTargets);
        EXPECT_NEAR((float)Of(l)->m_bolts.Count(), (float)f.bolts, f.period == 0.0f ? 1.0f : 0.0f);
        if (f.period != 0.0f) {
            EXPECT_NEAR(Of(l)->m_sources[0].timer, f.timerAfter, 1e-5f);
        }
    }
    HGrLightning l = Make(1);
    AddTarget(l);
    AddSource(l, 1, 0.25f);
    GrLightningUpdate(l, 0.5f, 0, 1);  // disabled: the timer stands still
    EXPECT_EQ(Of(l)->m_sources[0].timer, 0.0f);
}

// An update counts at most one second; a bolt lives while age <= lifetime and the bound keeps
// its last box once every bolt has gone.
TEST_F(GrLightningFixture, BoltsAgeAndDie) {
    HGrLightning l = Make(1, 0.0f, 0.0f, 0.5f);
    AddTarget(l);
    AddSource(l, 1, 0.3f);
    EXPECT_EQ(GrLightningUpdate(l, 0.35f, 1, 1), 1u);  // one bolt, age 0
    CIGrLightning* c = Of(l);
    ASSERT_EQ(c->m_bolts.Count(), 1u);
    EXPECT_EQ(c->m_bolts[0].age, 0.0f);
    c->m_bolts[0].age = 0.25f;
    EXPECT_EQ(GrLightningUpdate(l, 0.25f, 0, 0), 1u);  // age == lifetime: still drawn
    EXPECT_EQ(c->m_bolts[0].age, 0.5f);
    EXPECT_EQ(c->GetVertexCount(), 4u);
    EXPECT_NEAR(c->m_bound.m_center.y, 10.0f, 1e-5f);
    EXPECT_NEAR(c->m_bound.m_boxExtent.x, 5.0f, 1e-5f);
    EXPECT_EQ(GrLightningUpdate(l, 3.0f, 0, 0), 0u);
    EXPECT_EQ(c->m_bolts.Count(), 0u);
    EXPECT_EQ(c->m_freePoints.Count(), 1u);  // kept for the next bolt
    EXPECT_NEAR(c->m_bound.m_boxExtent.x, 5.0f, 1e-5f);

    AddSource(l, 1, 0.6f);
    GrLightningUpdate(l, 3.0f, 2, 1);  // three seconds count as one: one firing
    EXPECT_EQ(c->m_bolts.Count(), 1u);
    EXPECT_EQ(c->m_freePoints.Count(), 0u);
}

// The draws come in a fixed order: target choice, end point, lifetime, start point, the
// midpoint offsets (second draw sideways in x, first in y) and the phase.
TEST_F(GrLightningFixture, SpawnDrawsInOrder) {
    HGrLightning l = Make(1, 0.0f, 0.5f, 1.0f);
    AddTarget(l);
    AddSource(l, 1, 0.6f);
    RandCrtSeed(1);  // 41, 18467, 6334, 26500
    GrLightningUpdate(l, 1.0f, 1, 1);
    const GrLightningBolt& bolt = Of(l)->m_bolts[0];
    // scale (2 - 0) / 1 = 2 for the only midpoint.
    EXPECT_FLOAT_EQ(bolt.points[2], 0.5f * 2.0f * (6334 * GR_RANGE_SIGNED_SCALE - 1.0f));
    EXPECT_FLOAT_EQ(bolt.points[3], 0.5f * 2.0f * (18467 * GR_RANGE_SIGNED_SCALE - 1.0f));
    EXPECT_FLOAT_EQ(bolt.phase, 26500.0f / 32767.0f);
    EXPECT_EQ(bolt.points[0], 0.0f);
    EXPECT_EQ(bolt.points[5], 0.0f);
}

TEST_F(GrLightningFixture, MovingAnEndMovesItsLiveBolts) {
    HGrLightning l = Make(3, 0.0f, 0.3f);
    AddTarget(l);
    AddSource(l, 1, 0.6f);
    GrLightningUpdate(l, 1.0f, 1, 1);
    CIGrLightning* c = Of(l);
    std::vector<float> shape(c->m_bolts[0].points, c->m_bolts[0].points + 10);
    const float moved[3] = {LEFT[0] + 1, LEFT[1], LEFT[2]};
    GrLightningSetSource(l, 0, GR_LIGHTNING_SHAPE_BALL, 0.0f, ZERO_RANGE, moved, 1);
    EXPECT_EQ(c->m_bolts[0].start.x, LEFT[0] + 1);
    EXPECT_EQ(c->m_sources[0].period, 0.01f);
    const float target[3] = {RIGHT[0], RIGHT[1] + 2, RIGHT[2]};
    GrLightningSetTarget(l, 0, GR_LIGHTNING_SHAPE_BALL, ZERO_RANGE, target);
    EXPECT_EQ(c->m_bolts[0].end.y, RIGHT[1] + 2);
    EXPECT_EQ(std::vector<float>(c->m_bolts[0].points, c->m_bolts[0].points + 10), shape);
}

// At the restrike rate every live bolt takes a new shape and the strike phase changes; with
// rate 0 a bolt keeps its first shape.
TEST_F(GrLightningFixture, RestrikeReshapesEveryBolt) {
    for (float rate : {4.0f, 0.0f}) {
        SCOPED_TRACE(rate);
        HGrLightning l = Make(4, rate, 0.3f, 10.0f);
        AddTarget(l);
        AddSource(l, 1, 0.1f);
        GrLightningUpdate(l, 0.15f, 1, 1);  // one bolt; restrike timer 0.25 -> 0.1
        CIGrLightning* c = Of(l);
        ASSERT_EQ(c->m_bolts.Count(), 1u);
        std::vector<float> first(c->m_bolts[0].points, c->m_bolts[0].points + 12);
        GrLightningUpdate(l, 0.05f, 0, 0);  // 0.05: not yet
        EXPECT_EQ(std::vector<float>(c->m_bolts[0].points, c->m_bolts[0].points + 12), first);
        GrLightningUpdate(l, 0.06f, 0, 0);
        bool reshaped = std::vector<float>(c->m_bolts[0].points, c->m_bolts[0].points + 12) != first;
        EXPECT_EQ(reshaped, rate > 0.0f);
        EXPECT_EQ(c->m_strikePhase != 0.0f, rate > 0.0f);
        if (rate > 0.0f) {
            EXPECT_NEAR(c->m_restrikeTimer, 0.25f, 1e-6f);
        }
    }
}

// --- Drawing ----------------------------------------------------------------------------------

TEST_F(GrLightningFixture, IndexPatternForFourSegments) {
    HGrLightning l = Make(4, 0.0f, 0.2f, 10.0f);
    AddTarget(l);
    AddSource(l, 1, 0.1f);
    GrLightningUpdate(l, 0.35f, 1, 1);
    CIGrLightning* c = Of(l);
    ASSERT_EQ(c->m_bolts.Count(), 3u);
    EXPECT_EQ(c->GetVertexCount(), 30u);
    EXPECT_EQ(c->GetIndexCount(), 72u);
    Bolt b = Draw(l);
    const uint16_t FIRST[24] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7, 6, 8, 7, 7, 8, 9};
    for (uint32_t bolt = 0; bolt < 3; ++bolt)
        for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(b.indices[bolt * 24 + i], FIRST[i] + 10 * bolt);
    EXPECT_DEATH(c->Output(29, b.vertices.data(), CloudVertex::Fvf, 72, b.indices.data(), &m_identity,
                           GrTransformGetFrustum(), nullptr, 0),
                 "vertexCount == GetVertexCount\\(\\)");
}

// 16-bit indices reach 65536 vertices: one straight bolt of 32767 segments is still indexed (last
// index 65535); one more segment and the ribbon comes as its triangles' own vertices, the same
// corners in the same order.
TEST_F(GrLightningFixture, RibbonsPastSixteenBitIndicesAreDrawnWithoutIndices) {
    for (uint32_t segments : {32767u, 32768u}) {
        SCOPED_TRACE(segments);
        HGrLightning l = Make(segments);
        AddTarget(l);
        AddSource(l, 1, 0.6f);
        GrLightningUpdate(l, 1.0f, 1, 1);
        ASSERT_EQ(Of(l)->m_bolts.Count(), 1u);
        Bolt b = Draw(l);
        const uint32_t n = segments;
        // The corners of triangle k of the pattern: (0, 2, 1), the strip, (2n - 1, 2n, 2n + 1).
        std::vector<uint32_t> pattern = {0, 2, 1};
        for (uint32_t j = 0; j + 1 < n; ++j) {
            uint32_t c = 1 + 2 * j;
            pattern.insert(pattern.end(), {c, c + 1, c + 2, c + 1, c + 3, c + 2});
        }
        pattern.insert(pattern.end(), {2 * n - 1, 2 * n, 2 * n + 1});
        if (segments == 32767) {
            ASSERT_EQ(b.vertices.size(), 65536u);
            ASSERT_EQ(b.indices.size(), 6u * n);
            EXPECT_EQ(b.indices.back(), 65535u);
            for (size_t i = 0; i < pattern.size(); ++i) ASSERT_EQ(b.indices[i], pattern[i]) << i;
            continue;
        }
        ASSERT_EQ(b.indices.size(), 0u);
        ASSERT_EQ(b.vertices.size(), 6u * n);
        // A straight bolt from x = -5 to 5: ribbon vertex 2i - 1 and 2i sit at segment i, + and - z.
        auto expectCorner = [&](const CloudVertex& v, uint32_t corner) {
            if (corner == 0) return v.x == -5.0f && v.v == 0.5f;
            if (corner == 2 * n + 1) return v.x == 5.0f && v.v == 0.5f;
            uint32_t i = (corner + 1) / 2;
            bool plus = corner % 2 == 1;
            return std::fabs(v.x - (-5.0f + 10.0f * i / (n + 1))) < 1e-3f && v.v == (plus ? 0.0f : 1.0f) &&
                   (plus ? v.z > 0.0f : v.z < 0.0f);
        };
        for (size_t i = 0; i < pattern.size(); ++i) ASSERT_TRUE(expectCorner(b.vertices[i], pattern[i])) << i;
    }
}

// With no jitter a bolt is a straight ribbon from start to end, half width to each side of the
// line, across the line of sight; the texture advances by (length / (n + 1)) / texture length.
TEST_F(GrLightningFixture, StraightRibbonFacesTheCamera) {
    HGrLightning l = Make(4);
    AddTarget(l);
    AddSource(l, 1, 0.6f);
    GrLightningUpdate(l, 1.0f, 1, 1);
    Bolt b = Draw(l);
    ASSERT_EQ(b.vertices.size(), 10u);
    // The camera sits at the origin: the bolt along x at y = 10 widens along z.
    EXPECT_EQ(b.vertices[0].x, -5.0f);
    EXPECT_EQ(b.vertices[0].u, 0.0f);
    EXPECT_EQ(b.vertices[0].v, 0.5f);
    for (uint32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const CloudVertex& plus = b.vertices[2 * i - 1];
        const CloudVertex& minus = b.vertices[2 * i];
        EXPECT_NEAR(plus.x, -5.0f + 2.0f * i, 1e-5f);
        EXPECT_NEAR(minus.x, plus.x, 1e-5f);
        EXPECT_NEAR(plus.y, 10.0f, 1e-5f);
        EXPECT_NEAR(plus.z, 0.5f, 0.005f);
        EXPECT_NEAR(minus.z, -0.5f, 0.005f);
        EXPECT_NEAR(plus.u, 0.5f * i, 1e-5f);  // 10 / 5 / 4 per segment
        EXPECT_EQ(plus.v, 0.0f);
        EXPECT_EQ(minus.v, 1.0f);
        EXPECT_EQ(plus.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(b.vertices[9].x, 5.0f);
    EXPECT_NEAR(b.vertices[9].u, 2.5f, 1e-5f);
    EXPECT_EQ(Draw(l, GR_EFFECT_DRAW_HALVE).vertices[3].color, 0x7F7F7F7Fu);
}

TEST_F(GrLightningFixture, ColourFollowsTheRampByAge) {
    HGrLightning l = Make(1, 0.0f, 0.0f, 0.25f);  // 16 samples over 0.25 s
    const float times[2] = {0.0f, 0.25f};
    const uint32_t colors[2] = {0xFF000000u, 0xFF0000F0u};
    GrLightningSetColorRamp(l, 2, times, colors);
    CIGrLightning* c = Of(l);
    ASSERT_EQ(c->m_colorRamp.Count(), 16u);
    EXPECT_FLOAT_EQ(c->m_colorRampRate, 60.0f);
    AddTarget(l);
    AddSource(l, 1, 0.6f);
    GrLightningUpdate(l, 1.0f, 1, 1);
    EXPECT_EQ(Draw(l).vertices[0].color, 0xFF000000u);
    c->m_bolts[0].age = 0.25f;
    EXPECT_EQ(Draw(l).vertices[0].color, 0xFF0000F0u);
    GrLightningSetColorRamp(l, 1, times, colors + 1);  // one key: one colour
    EXPECT_EQ(Draw(l).vertices[2].color, 0xFF0000F0u);
    EXPECT_EQ(c->m_colorRampRate, 0.0f);
}
