/*
 * Drives clouds through their public calls, then reads the particles, emitters and bound behind
 * the handle. A typical test creates a cloud, adds an emitter or places particles with Put, hands
 * the world transform to the emitter and calls GrCloudUpdate. Order counts: an emitter transform
 * set before the first update gives the starting place, while later ones give the end of the path
 * on which a frame's particles are born. GrCloudUpdate's result tells whether particles are left,
 * not how many. The world transform and random generator are shared state, so the fixture resets
 * one and seeds the other.
 */
#include "Engine/Gr/GrCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/RandCrt.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrModelTestKit.h"
#include "GrTestDevice.h"

// Clouds: when emitters release particles and where, the order of their random draws, how
// particles move, cross obstacles and die, and what stopping leaves.

namespace {

// Ranges with equal ends make no random draw for velocity, mass or lifetime, so the sequence holds
// just the draws under test.
constexpr GrCloudMinMax OFF = {0, 0};
constexpr GrCloudMinMax ONE = {1, 1};
const MathVec3 ZERO = {0, 0, 0};
const uint32_t ON[2] = {1, 1};
const uint32_t OFF_FLAGS[2] = {0, 0};

// The world transform with the given rows (x, y, z, translation).
void SetWorld(const float r0[4], const float r1[4], const float r2[4]) {
    GrMatrix m;
    GrMatrixFromRows(&m, r0, r1, r2);
    GrTransformSet(GR_TRANSFORM_WORLD, &m);
}

void SetWorldAt(float x, float y, float z) {
    const float r0[4] = {1, 0, 0, x}, r1[4] = {0, 1, 0, y}, r2[4] = {0, 0, 1, z};
    SetWorld(r0, r1, r2);
}

class GrCloudFixture : public testing::Test {
protected:
    void SetUp() override {
        GrTest::BeInteractive();
        // The world transform outlives a test, and one left behind would move the next test's
        // emitters.
        IGrTransform::Reset();
        RandCrtSeed(1);
    }
    void TearDown() override {
        for (HGrCloud c : m_clouds) HandleClose(HandleOf(c));
        IGrTransform::Reset();
    }
    HGrCloud Cloud(GrCloudMinMax lifetime, MathVec3 gravity = ZERO, float drag = 0, float size = 1) {
        MathVec3 force = ZERO;
        HGrCloud c = GrCloudCreate(0, size, &force, &gravity, drag, lifetime, 0, nullptr, 0);
        m_clouds.push_back(c);
        return c;
    }
    static uint32_t Emitter(HGrCloud c, uint32_t shape, float period, GrCloudMinMax spread = OFF,
                            MathVec3 velocity = ZERO) {
        return GrCloudAddEmitter(c, shape, period, spread, &velocity, OFF, OFF, OFF, ONE);
    }
    static CIGrCloud* Object(HGrCloud c) { return IGrCloudFromHandle(c); }
    static Array<GrCloudParticle>& Particles(HGrCloud c) { return Object(c)->m_particleArray; }
    // A particle placed by hand, for the motion rules alone.
    static void Put(HGrCloud c, MathVec3 position, MathVec3 velocity, float lifetime = 10, float age = 0) {
        // Gravity alone is the acceleration here. The cloud's force, divided by the mass, joins it
        // when an emitter releases a particle, which Put bypasses.
        GrCloudParticle p = {position, velocity, Object(c)->m_gravity, 1, age, lifetime, 0};
        Particles(c).Add(p);
    }
    // The ages of the particles, largest first.
    static std::vector<float> Ages(HGrCloud c) {
        std::vector<float> ages;
        for (uint32_t i = 0; i < Particles(c).Count(); ++i) ages.push_back(Particles(c)[i].age);
        std::sort(ages.rbegin(), ages.rend());
        return ages;
    }

    std::vector<HGrCloud> m_clouds;
};

TEST_F(GrCloudFixture, ParticlesAreBornAtTheirMomentOnTheFramesPath) {
    HGrCloud c = Cloud({1, 1});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.1f);
    SetWorldAt(0, 0, 0);
    GrCloudSetEmitterTransform(c, 0);
    // This step fixes the start of the path at 0. With its flag off, the emitter's timer stays at
    // the full period of 0.1 it begins with.
    GrCloudUpdate(c, 0.25f, nullptr, 1, OFF_FLAGS);  // updated; the emitter keeps its timer
    EXPECT_EQ(Particles(c).Count(), 0u);
    SetWorldAt(10, 0, 0);
    GrCloudSetEmitterTransform(c, 0);
    // The timer reaches 0.1 + 0.25 = 0.35, which pays for three particles and leaves 0.05. The
    // first is due at once, so it has u = 0 and ages by the whole frame.
    EXPECT_EQ(GrCloudUpdate(c, 0.25f, nullptr, 1, ON), 1u);
    // Released at u = 0, 0.4, 0.8 of the path from rest at 0 to 10 at 40 per second:
    // C(u) = -10u³ + 20u², and advanced by the rest of the frame.
    ASSERT_EQ(Particles(c).Count(), 3u);
    // At u = 0.4, -10 * 0.064 + 20 * 0.16 = 2.56, and 0.6 of the frame is left, so the age is
    // 0.15. With no velocity, the advance changes the age alone.
    const float wantX[3] = {0, 2.56f, 7.68f}, wantAge[3] = {0.25f, 0.15f, 0.05f};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Particles(c)[i].position.x, wantX[i], 1e-5);
        EXPECT_NEAR(Particles(c)[i].age, wantAge[i], 1e-6);
    }
    EXPECT_NEAR(Object(c)->m_emitters[0]->timer, 0.05f, 1e-6);
}

TEST_F(GrCloudFixture, AnIdleEmitterCatchesUpOnlyWithParticlesThatWouldStillLive) {
    HGrCloud c = Cloud({2, 2});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.5f);
    GrCloudUpdate(c, 10, nullptr, 1, ON);                        // timer 10.5 comes back to 2, not 21 particles
    // Held to the lifetime, the timer pays for 2 / 0.5 = 4 particles. Age is (1 - u) * 10, so u =
    // 0.85 gives 1.5.
    EXPECT_EQ(Ages(c), (std::vector<float>{1.5f, 1, 0.5f, 0}));  // u = 0.85, 0.9, 0.95, 1
}

TEST_F(GrCloudFixture, AParticleOfAgeEqualToItsLifetimeLivesOneMoreStep) {
    HGrCloud c = Cloud({0.5f, 0.5f});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.25f);
    GrCloudUpdate(c, 0.25f, nullptr, 1, ON);
    EXPECT_EQ(Ages(c), (std::vector<float>{0.25f, 0}));
    EXPECT_EQ(GrCloudUpdate(c, 0.25f, nullptr, 1, OFF_FLAGS), 1u);
    EXPECT_EQ(Ages(c), (std::vector<float>{0.5f, 0.25f}));
    GrCloudUpdate(c, 0.25f, nullptr, 1, OFF_FLAGS);
    // A particle dies when its age after the step is greater than its lifetime: 0.75 is past 0.5
    // and goes, while 0.5 stays.
    EXPECT_EQ(Ages(c), (std::vector<float>{0.5f}));
    EXPECT_EQ(GrCloudUpdate(c, 0.25f, nullptr, 1, OFF_FLAGS), 0u);
}

TEST_F(GrCloudFixture, AZeroStepMovesNothingAndRunsNoEmitter) {
    HGrCloud c = Cloud({1, 1});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.1f);
    EXPECT_EQ(GrCloudUpdate(c, 0, nullptr, 1, ON), 0u);
    Put(c, {1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(GrCloudUpdate(c, 0, nullptr, 1, ON), 1u);
    EXPECT_EQ(Particles(c).Count(), 1u);
    EXPECT_EQ(Particles(c)[0].position.x, 1);
    EXPECT_EQ(Particles(c)[0].age, 0);
    // The timer starts at a full period, so a particle is already due, yet a zero step neither
    // releases it nor changes the timer.
    EXPECT_EQ(Object(c)->m_emitters[0]->timer, 0.1f);
}

TEST_F(GrCloudFixture, MotionFollowsForceGravityAndDrag) {
    MathVec3 force = {4, 0, 0}, gravity = {0, 0, -10};
    HGrCloud c = GrCloudCreate(0, 1, &force, &gravity, 0.5f, ONE, 0, nullptr, 0);
    m_clouds.push_back(c);
    MathVec3 velocity = {0, 2, 0};
    GrCloudAddEmitter(c, GR_CLOUD_SHAPE_SPHERE, 1, OFF, &velocity, OFF, OFF, OFF, {2, 2});
    GrCloudUpdate(c, 0.01f, nullptr, 1, ON);
    ASSERT_EQ(Particles(c).Count(), 1u);
    GrCloudParticle& p = Particles(c)[0];
    // Only the force is divided by the mass, 4 / 2 = 2. Gravity is taken as it is.
    EXPECT_EQ(p.acceleration.x, 2);  // force / mass
    EXPECT_EQ(p.acceleration.z, -10);
    // The first update has already moved the particle for 0.01 s, so its birth state is restored
    // before the measured step.
    p.position = ZERO;  // back to its state at birth
    p.velocity = velocity;
    // No emitter runs here, so nothing is added to the array that could move it and leave p
    // dangling.
    GrCloudUpdate(c, 0.5f, nullptr, 0, nullptr);
    // dv = t (a - drag v); position += t (v + dv / 2).
    EXPECT_FLOAT_EQ(p.velocity.x, 1);
    // With t = 0.5, dv = 0.5 * (0 - 0.5 * 2) = -0.5, and y moves by 0.5 * (2 - 0.25) = 0.875. The
    // mass of 2 does not enter the drag.
    EXPECT_FLOAT_EQ(p.velocity.y, 2 - 0.5f * 0.5f * 2);
    EXPECT_FLOAT_EQ(p.position.y, 0.5f * (2 + (-0.5f) / 2));
    EXPECT_FLOAT_EQ(p.position.z, 0.5f * (-5.0f / 2));
}

struct ShapeCase {
    uint32_t shape;
    GrCloudMinMax spread;
};

TEST_F(GrCloudFixture, EachShapePlacesItsParticleAndDrawsInOrder) {
    // The emitter stands at (5, 0, 0) with row 0 = +y and row 1 = +z; mass and lifetime draw
    // nothing, so a particle draws its shape's numbers and then its variant.
    const float r0[4] = {0, 1, 0, 5}, r1[4] = {0, 0, 1, 0}, r2[4] = {1, 0, 0, 0};
    const double pi2 = 3.1415927f * 2;
    const ShapeCase cases[] = {
        {GR_CLOUD_SHAPE_RING, {1, 2}},      {GR_CLOUD_SHAPE_LINE, {1, 2}},
        {GR_CLOUD_SHAPE_SURFACE, {1, 2}},  // without a model: on the path, no offset, no draw
        {GR_CLOUD_SHAPE_RECTANGLE, {1, 2}}, {GR_CLOUD_SHAPE_SPHERE, {1, 2}},
        {GR_CLOUD_SHAPE_RING, OFF},
    };
    for (const ShapeCase& sc : cases) {
        SCOPED_TRACE(sc.shape);
        HGrCloud c = Cloud({1, 1});
        Emitter(c, sc.shape, 1, sc.spread);
        SetWorld(r0, r1, r2);
        // Coming before the first update, this also sets the last position, so the path is the
        // single point (5, 0, 0) and o is the shape's offset alone.
        GrCloudSetEmitterTransform(c, 0);
        // The same seed here and before the replay below makes r hold the very numbers the emitter
        // drew.
        RandCrtSeed(1);
        GrCloudUpdate(c, 0.01f, nullptr, 1, ON);
        ASSERT_EQ(Particles(c).Count(), 1u);
        const GrCloudParticle& p = Particles(c)[0];
        MathVec3 o = {p.position.x - 5, p.position.y, p.position.z};
        RandCrtSeed(1);
        double r[3];
        for (double& v : r) v = RandCrt();
        uint32_t draws = 0;
        switch (sc.shape) {
            case GR_CLOUD_SHAPE_RING: {
                // A ring of zero spread draws nothing, not even its angle, so the variant takes
                // the first number.
                if (sc.spread.max == 0) {
                    EXPECT_EQ(o.y, 0);
                    EXPECT_EQ(o.z, 0);
                    break;
                }
                // The angle is drawn before the radius. Swapping the two draws would move each
                // particle of a seeded run.
                double theta = (float)(r[0] / 32767) * pi2, rho = 1 + r[1] / 32767;
                EXPECT_NEAR(o.y, rho * std::cos(theta), 1e-5);
                EXPECT_NEAR(o.z, rho * std::sin(theta), 1e-5);
                draws = 2;
                break;
            }
            case GR_CLOUD_SHAPE_LINE:
                EXPECT_NEAR(o.y, 1 + r[0] / 32767, 1e-6);
                EXPECT_EQ(o.z, 0);
                draws = 1;
                break;
            case GR_CLOUD_SHAPE_SURFACE:
                EXPECT_EQ(o.y, 0);
                EXPECT_EQ(o.z, 0);
                break;
            case GR_CLOUD_SHAPE_RECTANGLE:  // half sizes: the max (2) along row 0, the min (1) along row 1
                // r / 32767 - 0.5 runs from -0.5 to 0.5, so the offset spans -2 to 2 along row 0
                // and -1 to 1 along row 1.
                EXPECT_NEAR(o.y, 2 * (r[0] / 32767 - 0.5) * 2, 1e-6);
                EXPECT_NEAR(o.z, 1 * (r[1] / 32767 - 0.5) * 2, 1e-6);
                draws = 2;
                break;
            case GR_CLOUD_SHAPE_SPHERE: {
                float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
                EXPECT_GE(length, 0.999f);
                EXPECT_LE(length, 2.001f);
                draws = 3;  // its draw count depends on rejections: only the variant's range is checked
                break;
            }
        }
        if (sc.shape != GR_CLOUD_SHAPE_SPHERE) {
            EXPECT_NEAR(o.x, 0, 1e-6);
        }
        // The variant is the low four bits of the draw after the shape's own, so 0 to 15. The
        // sphere is left out because r holds only three numbers and its draws may use more.
        if (sc.shape != GR_CLOUD_SHAPE_SPHERE) {
            EXPECT_EQ(p.variant, (uint32_t)r[draws] & 15);
        } else {
            EXPECT_LT(p.variant, 16u);
        }
    }
}

TEST_F(GrCloudFixture, InheritOutwardAndJitterAddToTheBaseVelocity) {
    HGrCloud c = Cloud({1, 1});
    MathVec3 base = {0, 0, 1};
    GrCloudAddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.5f, {2, 2}, &base, {0.5f, 0.5f}, {3, 3}, OFF, ONE);
    SetWorldAt(0, 0, 0);
    GrCloudSetEmitterTransform(c, 0);
    GrCloudUpdate(c, 0.25f, nullptr, 1, ON);  // one particle at rest; the timer keeps 0.25
    SetWorldAt(0, 1, 0);                      // moves along y at 4 per second, from rest
    GrCloudSetEmitterTransform(c, 0);
    // The timer reaches 0.25 + 0.25 = 0.5 just at the frame's end, so u = 1 and the newborn has
    // age 0. The end tangent is speed times frame, 4 * 0.25 = 1.
    GrCloudUpdate(c, 0.25f, nullptr, 1, ON);  // born at u = 1, where C'(1) = m1 = 1
    ASSERT_EQ(Particles(c).Count(), 2u);
    EXPECT_FLOAT_EQ(Particles(c)[0].velocity.y, 0);
    const GrCloudParticle& p = Particles(c)[1];
    EXPECT_FLOAT_EQ(p.velocity.x, 3 * 2);             // outward × the offset (2 along row 0 = x)
    // This comes to 2, half the emitter's speed of 4.
    EXPECT_FLOAT_EQ(p.velocity.y, 0.5f * 1 / 0.25f);  // inherit × C'(u) / dt
    EXPECT_FLOAT_EQ(p.velocity.z, 1);
}

// Surface emitters need a model: the model tests' device, material and geoset helpers.
class GrCloudSurfaceFixture : public GrTest::GrModelFixture {};

TEST_F(GrCloudSurfaceFixture, SurfaceParticlesStartOnAVertexOfTheModel) {
    struct PositionNormal {
        float x, y, z, nx, ny, nz;
    };
    // The vertices are at least 6 apart, so with a spread of 1 a particle can match one of them at
    // most. Their z of 5 keeps them clear of the path at z = 0.
    const PositionNormal vertices[3] = {{3, 4, 5, 0, 0, 1}, {-3, 4, 5, 0, 0, 1}, {0, -4, 5, 0, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    HGrGeoset geoset = Keep(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL, vertices, 3, indices, 0));
    HGrModel model = Model(geoset, Material(1));
    MathVec3 zero = {0, 0, 0};
    HGrCloud c = Keep(GrCloudCreate(0, 1, &zero, &zero, 0, {1, 1}, 0, nullptr, 0));
    GrCloudAddEmitter(c, GR_CLOUD_SHAPE_SURFACE, 0.01f, {0, 1}, &zero, OFF, OFF, OFF, ONE);
    const uint32_t submodels[1] = {0};
    GrCloudSetEmitterModel(c, 0, model, 1, submodels);
    RandCrtSeed(1);
    GrCloudUpdate(c, 0.1f, nullptr, 1, ON);
    Array<GrCloudParticle>& particles = IGrCloudFromHandle(c)->m_particleArray;
    // About 0.11 / 0.01 = 11 particles are due, and the lower limit leaves room for rounding in
    // the timer.
    ASSERT_GE(particles.Count(), 9u);
    for (uint32_t i = 0; i < particles.Count(); ++i) {
        SCOPED_TRACE(i);
        const MathVec3& p = particles[i].position;
        // The offset lies in the hemisphere of the vertex normal (+z), within the spread.
        bool onVertex = false;
        for (const PositionNormal& v : vertices) {
            float dx = p.x - v.x, dy = p.y - v.y, dz = p.z - v.z;
            onVertex = onVertex || (dz >= 0 && dx * dx + dy * dy + dz * dz <= 1.0001f);
        }
        EXPECT_TRUE(onVertex) << p.x << ", " << p.y << ", " << p.z;
    }
    // Without a model the emitter falls back to its path (the origin here).
    GrCloudSetEmitterModel(c, 0, nullptr, 1, submodels);
    // Emptied so that entry 0 below is a particle born after the model was taken away.
    particles.SetCount(0);
    GrCloudUpdate(c, 0.1f, nullptr, 1, ON);
    ASSERT_GE(particles.Count(), 9u);
    EXPECT_EQ(particles[0].position.z, 0);
}

struct ObstacleCase {
    const char* name;
    uint32_t type;
    float factor;
    float startZ;
    bool survives;
    float wantZ, wantVz;
};

// From z = 0.5 the plane is reached after half the step, and the factor is the share of normal
// speed lost there. An undamped bounce then rises at 1 for 0.5 s to z = 0.5, while a half damped
// pass goes on at -0.5 to z = -0.25.
TEST_F(GrCloudFixture, ObstaclesActOnParticlesCrossingFromTheFront) {
    // The plane z = 0 facing +z; the particle moves at -1 per second for one second.
    const ObstacleCase cases[] = {
        {"bounce, undamped: normal part reversed", GR_CLOUD_OBSTACLE_BOUNCE, 0, 0.5f, true, 0.5f, 1},
        {"bounce, fully damped: stops at the plane", GR_CLOUD_OBSTACLE_BOUNCE, 1, 0.5f, true, 0, 0},
        {"pass, half damped", GR_CLOUD_OBSTACLE_PASS, 0.5f, 0.5f, true, -0.25f, -0.5f},
        {"stick", GR_CLOUD_OBSTACLE_STICK, 0, 0.5f, true, 0, 0},
        {"absorb", GR_CLOUD_OBSTACLE_ABSORB, 0, 0.5f, false, 0, 0},
        {"absorb, started behind: untouched", GR_CLOUD_OBSTACLE_ABSORB, 0, -0.5f, true, -1.5f, -1},
        {"bounce, not reached", GR_CLOUD_OBSTACLE_BOUNCE, 0, 2, true, 1, -1},
    };
    // The first three numbers are the normal, which decides the front side. A particle starting
    // behind it, at -0.5, moves on freely to -1.5.
    const float plane[1][4] = {{0, 0, 1, 0}};
    for (const ObstacleCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        HGrCloud c = Cloud({10, 10});
        GrCloudSetObstacles(c, 1, plane, &oc.type, &oc.factor);
        Put(c, {0.25f, 0, oc.startZ}, {0, 0, -1});
        GrCloudUpdate(c, 1, nullptr, 0, nullptr);
        ASSERT_EQ(Particles(c).Count(), oc.survives ? 1u : 0u);
        if (!oc.survives) continue;
        const GrCloudParticle& p = Particles(c)[0];
        EXPECT_NEAR(p.position.z, oc.wantZ, 1e-6);
        EXPECT_NEAR(p.velocity.z, oc.wantVz, 1e-6);
        EXPECT_NEAR(p.position.x, 0.25f, 1e-6);
    }
}

TEST_F(GrCloudFixture, AStuckParticleStaysUnderGravityAndObstaclesCanBeRemoved) {
    HGrCloud c = Cloud({10, 10}, {0, 0, -10});
    const float plane[1][4] = {{0, 0, 1, 0}};
    const uint32_t stick = GR_CLOUD_OBSTACLE_STICK;
    const float factor = 0;
    GrCloudSetObstacles(c, 1, plane, &stick, &factor);
    Put(c, {0, 0, 0.1f}, {0, 0, -1});
    GrCloudUpdate(c, 1, nullptr, 0, nullptr);
    // Free motion in the first step would be -1 - 10 / 2 = -6, far through the plane. This second
    // step shows that gravity does not pull a stuck particle off it.
    GrCloudUpdate(c, 1, nullptr, 0, nullptr);
    EXPECT_NEAR(Particles(c)[0].position.z, 0, 1e-6);
    GrCloudSetObstacles(c, 0, nullptr, nullptr, nullptr);
    // Set by hand so that the fall does not depend on what sticking left here. From rest, one
    // second gives -10 / 2 = -5.
    Particles(c)[0].acceleration = {0, 0, -10};
    GrCloudUpdate(c, 1, nullptr, 0, nullptr);
    EXPECT_LT(Particles(c)[0].position.z, -1);
}

TEST_F(GrCloudFixture, StopReportsTheTimeLeftAndEndsEmission) {
    HGrCloud c = Cloud({1, 5});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.1f);
    Put(c, {0, 0, 0}, ZERO, 3, 1);
    Put(c, {0, 0, 0}, ZERO, 2, 1);
    // The largest time left counts: 3 - 1 = 2 against 2 - 1 = 1. The cloud's longest lifetime of 5
    // plays no part.
    EXPECT_EQ(GrCloudStop(c), 2);
    EXPECT_EQ(Object(c)->m_emitters.Count(), 0u);
    // The call may still pass one flag although no emitter is left. Both ages become 2.5, past a
    // lifetime of 2 but not of 3.
    EXPECT_EQ(GrCloudUpdate(c, 1.5f, nullptr, 1, ON), 1u);
    EXPECT_EQ(Particles(c).Count(), 1u);  // nothing new: the lifetime-2 particle died
    EXPECT_EQ(GrCloudUpdate(c, 1, nullptr, 1, ON), 0u);
    EXPECT_EQ(GrCloudStop(c), 0);
}

TEST_F(GrCloudFixture, TheEmittersLastPositionFollowsItsTransformOnlyBeforeTheFirstUpdate) {
    HGrCloud c = Cloud({1, 1});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 1);
    SetWorldAt(3, 4, 5);
    GrCloudSetEmitterTransform(c, 0);
    GrCloudSetEmitterTransform(c, 7);  // past the emitters: ignored
    EXPECT_EQ(Object(c)->m_emitters[0]->lastPosition.y, 4);
    // An update ends the starting phase even with the emitter switched off. After it, the last
    // position is the start of the path and a new transform gives only its end.
    GrCloudUpdate(c, 0.1f, nullptr, 1, OFF_FLAGS);
    SetWorldAt(6, 7, 8);
    GrCloudSetEmitterTransform(c, 0);
    EXPECT_EQ(Object(c)->m_emitters[0]->lastPosition.y, 4);
    EXPECT_EQ(Object(c)->m_emitters[0]->transform.m[1][3], 7);
}

TEST_F(GrCloudFixture, TheBoundIsPaddedByTheSizeAndClearedFarAway) {
    HGrCloud c = Cloud({10, 10}, ZERO, 0, 2);
    Put(c, {1, 0, 0}, ZERO);
    Put(c, {-1, 4, 0}, ZERO);
    GrCloudUpdate(c, 0.1f, nullptr, 0, nullptr);
    const GrBound& b = Object(c)->m_bound;
    EXPECT_FLOAT_EQ(b.m_center.y, 2);
    // The half extents are 1 in x and 2 in y, each padded by 1.5 * 2 = 3. That reaches the
    // farthest corner of a camera-facing triangle, which lies 1.5 sizes from its particle.
    EXPECT_FLOAT_EQ(b.m_boxExtent.x, 1 + 3);  // padded by 1.5 × size
    EXPECT_FLOAT_EQ(b.m_boxExtent.y, 2 + 3);
    // One particle this far out clears the bound of the whole cloud. b is a reference, so it shows
    // the new state.
    Put(c, {0, 0, -2e6f}, ZERO);
    GrCloudUpdate(c, 0.1f, nullptr, 0, nullptr);
    EXPECT_EQ(b.m_sphereRadius, 0);
}

TEST_F(GrCloudFixture, AddingEmittersReservesAboutOneLifetimeOfParticles) {
    HGrCloud c = Cloud({1, 2});
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.1f);    // 21
    Emitter(c, GR_CLOUD_SHAPE_SPHERE, 0.001f);  // 2001, held to 128
    // Each emitter asks for longest lifetime / period + 1, so 2 / 0.1 + 1 = 21, and with the
    // capped 128 that makes 149. The upper limit shows that 2001 were not reserved.
    EXPECT_GE(Particles(c).Capacity(), 149u);
    EXPECT_LT(Particles(c).Capacity(), 400u);
}

TEST_F(GrCloudFixture, TheRebirthCloudIsHeldWhileTheCloudLives) {
    HGrCloud target = Cloud(ONE);
    int32_t before = Object(target)->m_refCount;
    MathVec3 zero = ZERO;
    // Kept out of m_clouds, because the test closes this cloud itself and TearDown would close it
    // again.
    HGrCloud c = GrCloudCreate(0, 1, &zero, &zero, 0, ONE, 0.5f, target, 0);
    EXPECT_EQ(Object(target)->m_refCount, before + 1);
    // The probability is stored as a whole number: 0.5 becomes 16384, half of 32768.
    EXPECT_EQ(Object(c)->m_rebirthProbability, 16384u);
    HandleClose(HandleOf(c));
    EXPECT_EQ(Object(target)->m_refCount, before);
}

TEST_F(GrCloudFixture, MisuseIsFatal) {
    HGrCloud c = Cloud(ONE);
    MathVec3 zero = ZERO;
    // EXPECT_DEATH runs the call in a child process, so the cloud stays usable here afterwards.
    // The expected text is a regular expression, which is why the || below is escaped.
    EXPECT_DEATH(GrCloudCreate(0, 1, &zero, &zero, 0, {0, 1}, 0, nullptr, 0), "particleLifetime.min > 0");
    EXPECT_DEATH(GrCloudCreate(0, 1, &zero, &zero, 0, {2, 1}, 0, nullptr, 0), "range.min <= range.max");
    EXPECT_DEATH(GrCloudCreate(0, 1, &zero, &zero, 0, ONE, 0.5f, nullptr, 0),
                 "rebirthCloudPtr \\|\\| !rebirthProbability");
    EXPECT_DEATH(GrCloudAddEmitter(c, 0, 0, OFF, &zero, OFF, OFF, OFF, ONE), "period > 0");
    EXPECT_DEATH(GrCloudAddEmitter(c, 0, 1, OFF, &zero, OFF, OFF, OFF, {0, 1}), "particleMass.min > 0");
    // An unknown shape is accepted when the emitter is added and becomes fatal only when an update
    // releases a particle.
    Emitter(c, 9, 0.1f);
    EXPECT_DEATH(GrCloudUpdate(c, 0.1f, nullptr, 1, ON), "emitter->shape");
    const float plane[1][4] = {{0, 0, 1, 0}};
    const uint32_t bad = 4;
    const float factor = 0;
    GrCloudSetObstacles(c, 1, plane, &bad, &factor);
    Put(c, {0, 0, 1}, {0, 0, -2});
    // A bad obstacle type is likewise fatal only at a crossing: from z = 1 at -2 per second the
    // plane is reached after 0.5 s. Passing no emitters keeps the bad shape above from ending the
    // run first.
    EXPECT_DEATH(GrCloudUpdate(c, 1, nullptr, 0, nullptr), "obstacle->type");
}

}  // namespace
