// Projectiles: what makes none, the arc over flat ground and over a ridge, short flights
// that ignore the terrain, the frame they are placed in, the impact and the trailing streak.
#include "Game/AgentView/AvProj.h"

#include <cmath>
#include <string>

#include "Game/AgentView/AvTestWorld.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "Game/AgentView/AvStreakTestHooks.h"
#include "support/fakes/FakeAvProj.h"
#include "support/fakes/FakeAvSound.h"

namespace {

constexpr float ORIGIN[3] = {0, 0, 0};
constexpr float NAN_F = __builtin_nanf("");
constexpr float INF_F = __builtin_inff();

class AvProjTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
        g_fakeAvProjProfile.clear();
    }
    AvProjectile* Fly(const float* end, float seconds, const float* start = ORIGIN) {
        return AvProjCreate(u"arrow.mdl", start, end, seconds, 0);
    }
};

TEST_F(AvProjTest, FlightsThatMakeNoProjectile) {
    struct Case {
        const char* name;
        float end[3];
        float seconds;
        bool flies;
    };
    const Case cases[] = {
        {"11 units", {11, 0, 0}, 1, false},
        {"12 units", {12, 0, 0}, 1, true},
        {"5000 units", {0, 5000, 0}, 1, true},
        {"5001 units", {0, 5001, 0}, 1, false},
        {"no time", {100, 0, 0}, 0, false},
        {"negative time", {100, 0, 0}, -1, false},
        {"endless time", {100, 0, 0}, INF_F, false},
        {"time not a number", {100, 0, 0}, NAN_F, false},
        {"end not a number", {100, NAN_F, 0}, 1, false},
        {"end height endless", {100, 0, INF_F}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fly(c.end, c.seconds) != nullptr, c.flies);
    }
}

TEST_F(AvProjTest, FlatGroundKeepsGravityAndRisesAQuarterGTSquared) {
    const float end[3] = {400, 0, 0};
    AvProjectile* p = Fly(end, 1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->g, PROJ_GRAVITY);
    float at[3];
    AvProjPositionAt(p, 0.5f, at);
    EXPECT_FLOAT_EQ(at[0], 200);
    EXPECT_FLOAT_EQ(at[2], -PROJ_GRAVITY / 4);  // up is -z
    AvProjPositionAt(p, 1.0f, at);
    EXPECT_NEAR(at[0], 400, 1e-3);
    EXPECT_NEAR(at[2], 0, 1e-3);
}

// A ridge at a quarter of the way, 400 high: the raised path passes through its top and
// still lands at the end; a far higher ridge is met with the steepest arc allowed; a flight of
// a quarter second does not look at the ground between its ends.
TEST_F(AvProjTest, RidgeRaisesTheArcWithinTheLimit) {
    const float end[3] = {400, 0, 0};
    struct Case {
        float ridge;
        float seconds;
        float g;  // 0: through the ridge's top
    };
    for (const Case& c : {Case{-400, 1.0f, 0}, Case{-100000, 0.5f, PROJ_GRAVITY_MAX}, Case{-400, 0.25f, PROJ_GRAVITY}}) {
        SCOPED_TRACE(c.seconds);
        g_fakeAvProjProfile = {{0, 0, 0}, {100, 0, c.ridge}, {400, 0, 0}};
        AvProjectile* p = Fly(end, c.seconds);
        ASSERT_NE(p, nullptr);
        float top[3], landing[3];
        AvProjPositionAt(p, c.seconds / 4, top);
        AvProjPositionAt(p, c.seconds, landing);
        EXPECT_NEAR(landing[2], 0, 1e-2);
        if (c.g == 0) {
            EXPECT_GT(p->g, PROJ_GRAVITY);
            EXPECT_NEAR(top[2], c.ridge, 1e-2);
        } else {
            EXPECT_FLOAT_EQ(p->g, c.g);
        }
    }
}

// The model gets the second and third rows of its frame (side, forward and up as columns):
// along +y or -y those are its forward f and up u vectors themselves, u being (0, s f.z, -|f.y|)
// with s the sign of f.y (up is -z); along +x the forward row is (1, 0, 0) and the up row
// (0, f.z, -f.x), climbing or falling.
TEST_F(AvProjTest, PlacedWithTheRowsOfItsFrame) {
    struct Case {
        const char* name;
        float end[3];
        bool alongY;
    };
    const Case cases[] = {
        {"+y climbing", {0, 400, -300}, true},
        {"+y falling", {0, 400, 300}, true},
        {"-y climbing", {0, -400, -300}, true},
        {"-y falling", {0, -400, 300}, true},
        {"+x climbing", {400, 0, -300}, false},
        {"+x falling", {400, 0, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakeAvProjProfile = {{0, 0, 0}, {c.end[0], c.end[1], c.end[2]}};
        AvProjectile* p = Fly(c.end, 1.0f);
        ASSERT_NE(p, nullptr);
        FakeAvGhostModel* model = g_fakeAvGhost.lastCreated;
        Array<HModel> models;
        AvProjCollect(0.25f, &models);
        for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
        ASSERT_TRUE(model->placed);
        float f[3] = {p->vx, p->vy, p->vz + 2 * p->g * p->elapsed};
        float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (float& v : f) v /= len;
        const float sign = f[1] < 0 ? -1.0f : 1.0f;
        const float forward[3] = {c.alongY ? 0 : 1.0f, c.alongY ? f[1] : 0, c.alongY ? sign * f[2] : 0};
        const float up[3] = {0, f[2], c.alongY ? -sign * f[1] : -f[0]};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(model->forward[i], forward[i], 1e-5) << i;
            EXPECT_NEAR(model->up[i], up[i], 1e-5) << i;
        }
    }
}

TEST_F(AvProjTest, EndsAfterItsFlightTime) {
    const float end[3] = {400, 0, 0};
    ASSERT_NE(Fly(end, 0.5f), nullptr);
    Array<HModel> models;
    AvProjCollect(0.25f, &models);
    EXPECT_EQ(models.Count(), 1u);
    for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
    models.SetCount(0);
    AvProjCollect(0.5f, &models);
    EXPECT_EQ(models.Count(), 0u);
}

// The impact sounds when the frame that ends the flight comes less than a second after the
// flight time; a later frame removes the projectile silently.
TEST_F(AvProjTest, AFrameMoreThanASecondLatePlaysNoImpact) {
    struct Case {
        float frame;
        bool impact;
    };
    const float end[3] = {400, 0, 0};
    for (const Case& c : {Case{1.4f, true}, Case{1.6f, false}}) {
        SCOPED_TRACE(c.frame);
        FakeAvSoundTake();
        AvProjectile* p = Fly(end, 0.5f);
        ASSERT_NE(p, nullptr);
        g_fakeAvSound.modelSounds[{p->model, 0x300F0AA8}] = {u"impact"};  // model sound event 0
        Array<HModel> models;
        AvProjCollect(c.frame, &models);
        EXPECT_EQ(models.Count(), 0u);
        uint32_t impacts = 0;
        for (const std::string& line : FakeAvSoundTake()) impacts += line.rfind("Play3d impact", 0) == 0;
        EXPECT_EQ(impacts, c.impact ? 1u : 0u);
        g_fakeAvSound.modelSounds.clear();
    }
}

// A projectile with a streak class starts its trail at its first frame, made over the flight
// time left (128 quads over 0.75 s), from its model's origin when the model has no edge points.
TEST_F(AvProjTest, TrailsAStreakOverTheFlightLeft) {
    const float end[3] = {400, 0, 0};
    AvProjectile* p = Fly(end, 1.0f);
    ASSERT_NE(p, nullptr);
    AvProjSetStreak(p, 9);
    g_fakeAvGhost.lastCreated->actionPoints = {{0, {0, 0, 0}}};
    Array<HModel> models;
    AvProjCollect(0.25f, &models);
    AvProjCollect(0.25f, &models);
    for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
    ASSERT_EQ(AvStreakTestCount(), 1u);
    AvStreakTestInfo info{};
    ASSERT_TRUE(AvStreakTestNewest(&info));
    EXPECT_FLOAT_EQ(info.createRate, 128 / 0.75f);
}

}  // namespace
