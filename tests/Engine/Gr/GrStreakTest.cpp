/*
 * Each test starts with one new streak, adds emitters to it, and feeds each emitter a moving
 * segment, one time step per update. The results are checked in two ways: by reading the emitter's
 * ring directly, where head is the oldest drop and the live drop comes last, and by drawing into
 * buffers sized from the streak's own counts. An emitter's first update gives it a ring to work
 * from, so the tests make at least one before they look at drops. Expected values are worked out
 * by hand from life time, period and step.
 */
#include "Engine/Gr/GrStreak.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/GrCloudVertex.h"
#include "GrTestDevice.h"

// Streaks: the ring of drops an emitter keeps, their ageing and emission along the curve,
// and the ribbon's vertices and indices.

namespace {

struct StreakOut {
    std::vector<CloudVertex> vertices;
    std::vector<uint16_t> indices;
};

class GrStreakFixture : public testing::Test {
protected:
    void SetUp() override {
        GrTest::BeInteractive();
        m_streak = GrStreakCreate(0);
    }
    // Closes whatever m_streak holds at the end, so a test that swaps in its own streak must put
    // this one back.
    void TearDown() override { HandleClose(HandleOf(m_streak)); }

    CIGrStreak* Object() { return IGrStreakFromHandle(m_streak); }
    GrStreakEmitter* Emitter(uint32_t i) { return Object()->m_emitters[i]; }
    // Segment (x, 0, 0)-(x, 1, 0) moving at (vx, 0, 0).
    void Update(uint32_t emitter, float dt, float x, float vx = 0) {
        MathVec3 a = {x, 0, 0}, b = {x, 1, 0}, v = {vx, 0, 0};
        GrStreakUpdateEmitter(m_streak, emitter, dt, &a, &v, &b, &v);
    }
    // The buffers take their sizes from the current counts, so the result matches the ring as the
    // last update left it.
    StreakOut Draw(uint32_t drawFlags = 0) {
        CIGrStreak* s = Object();
        StreakOut out;
        out.vertices.resize(s->GetVertexCount());
        out.indices.resize(s->GetIndexCount());
        // Starts at a value other than 0, so the check after the call shows that Output wrote it.
        uint32_t transformed = 7;
        s->Output((uint32_t)out.vertices.size(), out.vertices.data(), s->GetVertexFvf(), (uint32_t)out.indices.size(),
                  out.indices.data(), nullptr, nullptr, &transformed, drawFlags);
        EXPECT_EQ(transformed, 0u);
        return out;
    }

    HGrStreak m_streak = nullptr;
};

TEST_F(GrStreakFixture, RingSizeAndTheFirstUpdate) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    EXPECT_EQ(Emitter(0)->capacity, 7u);  // ceil(1 / 0.25) + 3
    EXPECT_EQ(Object()->GetVertexFvf(), 0x109u);
    Update(0, 0.1f, 0);
    // One drop gives two vertices, A and B; indices need a second drop to join to.
    EXPECT_EQ(Object()->GetVertexCount(), 2u);
    EXPECT_EQ(Object()->GetIndexCount(), 0u);
}

TEST_F(GrStreakFixture, ADropIsBornOnTheCurveAndHasMovedSinceItsBirth) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    Update(0, 0.1f, 0, 2);
    Update(0, 0.1f, 1, 2);
    EXPECT_EQ(Emitter(0)->count, 2u);  // the first drop and the live one
    Update(0, 0.1f, 2, 2);             // accumulator 0.3: one drop, at t = 0.5, 0.05 s old
    GrStreakEmitter* e = Emitter(0);
    ASSERT_EQ(e->count, 3u);
    // The ring wraps, so a drop's slot is its age order added to head, modulo capacity: 0 is the
    // oldest, 1 the drop just born, 2 the live one.
    const GrStreakDrop& born = e->ring[(e->head + 1) % e->capacity];
    EXPECT_NEAR(born.a.x, 1.5f + 2 * 0.05f, 1e-5);  // the curve through 0, 1, 2 at t = 0.5, then moved
    EXPECT_NEAR(born.b.y, 1, 1e-6);
    EXPECT_NEAR(born.life, 0.95f, 1e-6);
    EXPECT_NEAR(born.distance, 0.25f, 1e-6);
    EXPECT_NEAR(e->accumulator, 0.05f, 1e-6);
    const GrStreakDrop& oldest = e->ring[e->head];
    EXPECT_NEAR(oldest.life, 0.8f, 1e-6);
    EXPECT_NEAR(oldest.a.x, 0 + 2 * 0.2f, 1e-6);  // moved by its velocity for two updates
}

TEST_F(GrStreakFixture, IndicesJoinConsecutiveDropsAndEmittersFollowOneAnother) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    // Emitter 0 passes its period (0.3 against 0.25) and holds three drops; emitter 1 stops at 0.2
    // and holds two.
    for (float x : {0.0f, 1.0f, 2.0f}) Update(0, 0.1f, x);
    for (float x : {0.0f, 1.0f}) Update(1, 0.1f, x);
    StreakOut out = Draw();
    ASSERT_EQ(out.vertices.size(), 10u);
    // Drops with vertices (a, a+1) and (b, b+1) give triangles a, b, b+1 and a, b+1, a+1. Emitter
    // 1 starts at vertex 6, and no triangle joins it to vertices 4 and 5.
    const std::vector<uint16_t> want = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 6, 8, 9, 6, 9, 7};
    EXPECT_EQ(out.indices, want);
    // Oldest first: the first drop of emitter 1 and its live drop, A then B.
    EXPECT_EQ(out.vertices[6].x, 0);
    EXPECT_EQ(out.vertices[7].y, 1);
    EXPECT_EQ(out.vertices[8].x, 1);
    EXPECT_EQ(out.vertices[8].v, 0);
    EXPECT_EQ(out.vertices[9].v, 1);
}

TEST_F(GrStreakFixture, TextureUSlidesWithTheTrailOrStaysFixed) {
    GrStreakAddEmitter(m_streak, 1, 0.5f, 2, 0);
    GrStreakAddEmitter(m_streak, 1, 0.5f, 2, GR_STREAK_FIXED_U);
    for (uint32_t e = 0; e < 2; ++e)
        for (int i = 0; i < 3; ++i) Update(e, 0.5f, 0);
    // Each: drops of distance 0.5, 1 and 1.5 (ages 1, 0.5 and 0) and the live drop at 1.5.
    StreakOut out = Draw();
    ASSERT_EQ(Emitter(0)->count, 4u);
    ASSERT_EQ(out.vertices.size(), 16u);
    const float slide[] = {1 - 2 * 1.0f, 1 - 2 * 0.5f, 1, 1};        // the oldest: a lifetime older
    const float fixed[] = {2 * 0.5f, 2 * 1.0f, 2 * 1.5f, 2 * 1.5f};  // scale × distance / lifetime
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(out.vertices[2 * k].u, slide[k]);
        EXPECT_FLOAT_EQ(out.vertices[2 * k + 1].u, slide[k]);
        // Emitter 1's vertices start at 8, after the four drops of emitter 0.
        EXPECT_FLOAT_EQ(out.vertices[8 + 2 * k].u, fixed[k]);
    }
}

TEST_F(GrStreakFixture, AlphaFollowsLifeUnlessFadingIsOffAndHalvingHalvesEveryChannel) {
    struct ColorCase {
        uint32_t flags, drawFlags, wantOldest, wantLive;
    };
    // Without fading the alpha is 0xFF, not the 0xC8 that was set. Halving comes on top of the
    // fade: 0x64 becomes 0x32, and 0x30 becomes 0x18.
    const ColorCase cases[] = {
        {0, 0, 0x64102030, 0xC8102030},  // life 0.5 of alpha 200: 100
        {GR_STREAK_NO_FADE, 0, 0xFF102030, 0xFF102030},
        {0, GR_EFFECT_DRAW_HALVE, 0x32081018, 0x64081018},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.flags + c.drawFlags);
        // Update and Draw work on m_streak, so each case puts its own streak there and restores
        // the fixture's afterwards.
        HGrStreak streak = m_streak;
        m_streak = GrStreakCreate(0);
        // A period of 10 is far longer than the 0.6 s played, so only the first drop and the live
        // one exist.
        GrStreakAddEmitter(m_streak, 1, 10, 1, c.flags);
        GrStreakSetEmitterColor(m_streak, 0, 0xC8102030);
        Update(0, 0.1f, 0);
        Update(0, 0.5f, 0);
        StreakOut out = Draw(c.drawFlags);
        ASSERT_EQ(out.vertices.size(), 4u);
        EXPECT_EQ(out.vertices[0].color, c.wantOldest);
        EXPECT_EQ(out.vertices[1].color, c.wantOldest);
        EXPECT_EQ(out.vertices[2].color, c.wantLive);
        HandleClose(HandleOf(m_streak));
        m_streak = streak;
    }
}

TEST_F(GrStreakFixture, ByDistanceAStillEndNeitherEmitsNorAges) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, GR_STREAK_BY_DISTANCE);
    Update(0, 0.1f, 0, 3);
    Update(0, 0.1f, 0.5f, 3);  // A moved 0.5: two drops
    GrStreakEmitter* e = Emitter(0);
    ASSERT_EQ(e->count, 4u);
    float oldestLife = e->ring[e->head].life, oldestX = e->ring[e->head].a.x;
    // Life is spent by distance here: 0.5 moved against a life time of 1 leaves 0.5, although only
    // 0.1 s passed.
    EXPECT_NEAR(oldestLife, 0.5f, 1e-6);
    for (int i = 0; i < 5; ++i) Update(0, 0.1f, 0.5f, 3);
    EXPECT_EQ(e->count, 4u);
    EXPECT_EQ(e->ring[e->head].life, oldestLife);
    // The velocity of 3 must not carry the drop along while the end stands still.
    EXPECT_EQ(e->ring[e->head].a.x, oldestX);
}

TEST_F(GrStreakFixture, ALongStepFadesAllButTheNewestOldDrop) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    for (int i = 0; i < 8; ++i) Update(0, 0.1f, (float)i);
    ASSERT_GT(Emitter(0)->count, 3u);
    Update(0, 0.01f, 8);
    Update(0, 1.5f, 9);  // f = 1.5
    GrStreakEmitter* e = Emitter(0);
    // Life stops at 0 instead of going negative. This one faded drop stays at the head, so the
    // ribbon still has an old end to join the new drops to.
    EXPECT_EQ(e->ring[e->head].life, 0);
    EXPECT_GT(e->ring[(e->head + 1) % e->capacity].life, 0);  // born in this step
}

TEST_F(GrStreakFixture, AFullRingDropsItsOldestDrop) {
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    Update(0, 0.01f, 0);
    GrStreakEmitter* e = Emitter(0);
    // A ring filled to its capacity with drops still bright, oldest at slot 3: one more
    // emission and the live drop must not overrun it.
    e->head = 3;
    e->count = e->capacity;
    // x is the drop's age order, which tells later which one was lost. Lives run from 0.5 to 0.8,
    // so none fades out in a step of 0.02.
    for (uint32_t k = 0; k < e->capacity; ++k)
        e->ring[(e->head + k) % e->capacity] = {{(float)k, 0, 0}, {(float)k, 1, 0}, {}, {}, 0.5f + 0.05f * k, 0};
    // The ring was filled by hand, so the streak's total has to be set to match.
    Object()->m_totalSegments = e->capacity;
    e->accumulator = 0.24f;
    // The accumulator reaches 0.26, past the period of 0.25. The count goes from 7 to 6, back to 7
    // with the emission, and the live drop then needs the slot of the oldest.
    Update(0, 0.02f, 10);  // discards the old live drop, emits one, adds the live one
    EXPECT_EQ(e->count, e->capacity);
    EXPECT_EQ(e->head, 4u);
    EXPECT_EQ(e->ring[e->head].a.x, 1);  // the former second-oldest
    EXPECT_EQ(Object()->GetVertexCount(), 2 * e->capacity);
    EXPECT_EQ(Draw().indices.size(), 6u * (e->capacity - 1));
}

TEST_F(GrStreakFixture, BoundsEncloseWhatTheLastUpdatesTouched) {
    GrStreakUpdateBounds(m_streak);
    EXPECT_EQ(Object()->m_bound.m_sphereRadius, 0);  // nothing yet: a cleared bound
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    GrStreakAddEmitter(m_streak, 1, 0.25f, 1, 0);
    Update(0, 0.1f, -2);
    Update(1, 0.1f, 4);
    GrStreakUpdateBounds(m_streak);
    const GrBound& b = Object()->m_bound;
    // The segments stand at x = -2 and x = 4, with y from 0 to 1: the centre is (1, 0.5) and the
    // half width 3.
    EXPECT_FLOAT_EQ(b.m_center.x, 1);
    EXPECT_FLOAT_EQ(b.m_center.y, 0.5f);
    EXPECT_FLOAT_EQ(b.m_boxExtent.x, 3);
}

TEST_F(GrStreakFixture, MisuseIsFatal) {
    EXPECT_DEATH(GrStreakAddEmitter(m_streak, 1, 0, 1, 0), "period > 0");
    EXPECT_DEATH(GrStreakAddEmitter(m_streak, 0, 1, 1, 0), "lifeTime > 0");
    // No emitter has been added, so even index 0 is out of range.
    EXPECT_DEATH(GrStreakSetEmitterColor(m_streak, 0, 0), "emitter < m_emitters.Count\\(\\)");
}

}  // namespace
