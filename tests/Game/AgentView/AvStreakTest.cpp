// Weapon streaks: the quads made between two samples of the edge, their fading by class,
// the origin's stand-in edge, the durations that start no streak, the handle's life, and the
// character's swing that starts one behind the weapon.
#include "Game/AgentView/AvStreak.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvStreakTestHooks.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSound.h"

namespace {

constexpr float NAN_F = __builtin_nanf("");
constexpr float INF_F = __builtin_inff();

AvStreakTestInfo Newest() {
    AvStreakTestInfo info{};
    EXPECT_TRUE(AvStreakTestNewest(&info));
    return info;
}

class AvStreakTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeAvGhostReset();
        m_handle = FakeAvGhostModelCreate(&m_model);
    }
    void TearDown() override {
        HandleClose(HandleOf(m_handle));
        CAvTest::TearDown();
    }

    // The model's streak edge: from (x, 0, -5) to (x, 0, 5).
    void EdgeAt(float x) {
        m_model->actionPoints = {{AV_STREAK_EDGE_POINT, {x, 0, -5}}, {AV_STREAK_EDGE_POINT, {x, 0, 5}}};
    }
    static uint32_t Collect(float elapsed) {
        Array<HGrModel> models;
        AvStreakCollect(elapsed, &models);
        return models.Count();
    }
    static uint32_t Alpha(const AvStreakTestVertex& v) { return v.color >> 24; }

    FakeAvGhostModel* m_model = nullptr;
    HModel m_handle = nullptr;
};

// 128 quads over half a second are 256 a second: a frame of 4/256 s makes four, at 1/4, 1/2,
// 3/4 and all of the way from the previous edge to the current one; the last lies on the
// current edge. Each quad starts where the one before ends, u counts quads by tenths, and a
// quad's two edges take v 1 (edge point 0) and 0 (edge point 1).
TEST_F(AvStreakTest, FourDueQuadsLandAtQuarterStepsTheLastOnTheEdge) {
    EdgeAt(0);
    EXPECT_EQ(AvStreakCreate(2, m_handle, 0.5f, AV_STREAK_NO_HANDLE, false), nullptr);  // the list owns it
    ASSERT_EQ(AvStreakTestCount(), 1u);
    EdgeAt(100);
    EXPECT_EQ(Collect(4.0f / 256), 1u);
    AvStreakTestInfo info = Newest();
    ASSERT_EQ(info.created, 4u);
    ASSERT_EQ(info.vertices.size(), 24u);
    EXPECT_EQ(info.lastQuad, 3);
    // The curve from the previous edge (both samples before it at x 0) to the current one.
    const float along[4] = {16.796875f, 40.625f, 69.140625f, 100.0f};
    float before = 0;
    for (uint32_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const AvStreakTestVertex* v = &info.vertices[q * 6];
        EXPECT_FLOAT_EQ(v[0].x, before);  // old edge point 1
        EXPECT_FLOAT_EQ(v[0].z, 5);
        EXPECT_FLOAT_EQ(v[1].x, before);  // old edge point 0
        EXPECT_FLOAT_EQ(v[1].z, -5);
        EXPECT_FLOAT_EQ(v[2].x, along[q]);
        EXPECT_FLOAT_EQ(v[2].z, -5);
        EXPECT_FLOAT_EQ(v[5].x, along[q]);
        EXPECT_FLOAT_EQ(v[5].z, 5);
        EXPECT_EQ(std::memcmp(&v[3], &v[0], sizeof v[0]), 0);
        EXPECT_EQ(std::memcmp(&v[4], &v[2], sizeof v[0]), 0);
        EXPECT_FLOAT_EQ(v[0].u, 0.1f * (float)q);
        EXPECT_FLOAT_EQ(v[2].u, 0.1f * (float)(q + 1));
        EXPECT_EQ(v[0].v, 0.0f);
        EXPECT_EQ(v[1].v, 1.0f);
        EXPECT_EQ(v[2].v, 1.0f);
        EXPECT_EQ(v[5].v, 0.0f);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(Alpha(v[k]), 0x40u) << k;
        before = along[q];
    }
    EXPECT_EQ(info.boundsMin.x, 0);
    EXPECT_EQ(info.boundsMax.x, 100);
    EXPECT_EQ(info.boundsMin.z, -5);
    EXPECT_EQ(info.boundsMax.z, 5);
}

// All 128 quads in one frame, then frames of 0.05 s: class 1 (0x20 over 0.1 s) loses 320 alpha
// units a second and class 2 (0x40 over 0.1 s) 640, so both have faded after two frames and the
// finished streak leaves the list without drawing.
TEST_F(AvStreakTest, QuadsFadeAtTheirClassRate) {
    struct Case {
        uint32_t streakClass;
        float fadeRate;
        uint32_t alphaAfterOneFrame;
    };
    for (const Case& c : {Case{1, 320, 16}, Case{2, 640, 32}}) {
        SCOPED_TRACE(c.streakClass);
        EdgeAt(0);
        AvStreakCreate(c.streakClass, m_handle, 0.0625f, AV_STREAK_NO_HANDLE, false);
        EdgeAt(50);
        EXPECT_EQ(Collect(0.0625f), 1u);
        AvStreakTestInfo info = Newest();
        EXPECT_EQ(info.created, 128u);
        EXPECT_FLOAT_EQ(info.fadeRate, c.fadeRate);
        EXPECT_EQ(Collect(0.05f), 1u);
        info = Newest();
        for (const AvStreakTestVertex& v : info.vertices) ASSERT_EQ(Alpha(v), c.alphaAfterOneFrame);
        EXPECT_EQ(Collect(0.05f), 0u);
        EXPECT_EQ(AvStreakTestCount(), 0u);
    }
}

// A model without the streak's edge points gives a vertical edge 10 units high through its
// origin, but only when the caller allows it; a model that has them never uses its origin.
TEST_F(AvStreakTest, TheOriginStandsInForMissingEdgePointsOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool edgePoints;
        bool fallback;
        bool streak;
    };
    const Case cases[] = {
        {"origin allowed", false, true, true},
        {"origin not allowed", false, false, false},
        {"edge points, origin allowed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AvStreakDestroyAll();
        m_model->actionPoints = {{0, {10, 20, 30}}};
        if (c.edgePoints) {
            m_model->actionPoints.push_back({AV_STREAK_EDGE_POINT, {0, 0, 0}});
            m_model->actionPoints.push_back({AV_STREAK_EDGE_POINT, {0, 0, 1}});
        }
        AvStreakCreate(1, m_handle, 0.5f, AV_STREAK_NO_HANDLE, c.fallback);
        ASSERT_EQ(AvStreakTestCount(), c.streak ? 1u : 0u);
        if (!c.streak || c.edgePoints) continue;
        m_model->actionPoints = {{0, {40, 20, 30}}};
        Collect(1.0f / 256);
        const AvStreakTestInfo info = Newest();
        ASSERT_EQ(info.created, 1u);
        const AvStreakTestVertex* v = info.vertices.data();
        EXPECT_FLOAT_EQ(v[2].x, 40);
        EXPECT_FLOAT_EQ(v[2].z, 25);  // point 0 lowered by 5 (z down is up)
        EXPECT_FLOAT_EQ(v[5].z, 35);
        EXPECT_FLOAT_EQ(v[1].z, 25);
    }
}

// Durations come from server flight times and attack intervals: none, a minute or more, or
// not a number start nothing (and never stop the client); a model missing or placed nowhere
// neither, nor class 0, which would never finish.
TEST_F(AvStreakTest, WhatStartsNoStreak) {
    struct Case {
        const char* name;
        float seconds;
        bool model;
        float x;
        bool streak;
    };
    const Case cases[] = {
        {"half a second", 0.5f, true, 0, true},
        {"just under a minute", 59.9f, true, 0, true},
        {"no time", 0, true, 0, false},
        {"negative", -1, true, 0, false},
        {"a minute", 60, true, 0, false},
        {"an hour", 3600, true, 0, false},
        {"endless", INF_F, true, 0, false},
        {"not a number", NAN_F, true, 0, false},
        {"no model", 0.5f, false, 0, false},
        {"model placed nowhere", 0.5f, true, INF_F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AvStreakDestroyAll();
        EdgeAt(c.x);
        HStreak streak = AvStreakCreate(3, c.model ? m_handle : nullptr, c.seconds, 0, false);
        EXPECT_EQ(streak != nullptr, c.streak);
        EXPECT_EQ(AvStreakTestCount(), c.streak ? 1u : 0u);
        if (streak) HandleClose(HandleOf(streak));
    }
    AvStreakDestroyAll();
    EdgeAt(0);
    EXPECT_EQ(AvStreakCreate(0, m_handle, 0.5f, 0, false), nullptr);  // class 0 makes no quads
    EXPECT_EQ(AvStreakTestCount(), 0u);
}

// Closing the handle leaves the streak running to its end; a handle still open at map end
// keeps its streak alive until it is closed (the list no longer holds it).
TEST_F(AvStreakTest, AHandleNeitherEndsNorOutlivesItsStreak) {
    EdgeAt(0);
    HStreak streak = AvStreakCreate(2, m_handle, 0.5f, 0, false);
    ASSERT_NE(streak, nullptr);
    HandleClose(HandleOf(streak));
    EdgeAt(10);
    EXPECT_EQ(Collect(0.1f), 1u);

    HStreak kept = AvStreakCreate(2, m_handle, 0.5f, 0, false);
    ASSERT_NE(kept, nullptr);
    AvStreakDestroyAll();
    EXPECT_EQ(AvStreakTestCount(), 0u);
    EXPECT_EQ(Collect(0.1f), 0u);
    HandleClose(HandleOf(kept));  // under the address sanitizer: no use after free
}

// A model that loses its place ends its streak at the next frame.
TEST_F(AvStreakTest, AModelPlacedNowhereEndsItsStreak) {
    EdgeAt(0);
    AvStreakCreate(2, m_handle, 0.5f, AV_STREAK_NO_HANDLE, false);
    EdgeAt(INF_F);
    EXPECT_EQ(Collect(0.1f), 0u);
    EXPECT_EQ(AvStreakTestCount(), 0u);
}

// --- The character's swing

class AvCharSwingTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvGhostReset();
        FakeAvSoundReset();
        m_weapon = FakeAvGhostModelCreate(&m_weaponModel);
        m_weaponModel->actionPoints = {{AV_STREAK_EDGE_POINT, {0, 0, 0}}, {AV_STREAK_EDGE_POINT, {0, 0, 20}}};
        g_fakeAvSound.modelSounds[{m_weapon, 0x3282286F}] = {u"swish"};  // model sound event 5
    }
    void TearDown() override {
        CAvCharTest::TearDown();
        HandleClose(HandleOf(m_weapon));
    }
    static uint32_t Swishes() {
        uint32_t n = 0;
        for (const std::string& line : FakeAvSoundTake()) n += line.rfind("Play3d swish", 0) == 0;
        return n;
    }

    FakeAvModel m_script;
    FakeAvGhostModel* m_weaponModel = nullptr;
    HModel m_weapon = nullptr;
};

// An attack whose blow lands half a second on draws a streak behind the main hand's weapon for
// that half second (256 quads a second), and the swing trigger sounds the weapon's swing; an
// invisible character draws no streak.
TEST_F(AvCharSwingTest, AnAttackTrailsTheWeaponAndSoundsItsSwing) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        AvStreakDestroyAll();
        const uint32_t agent = visible ? 5 : 6;
        AvChar* view = Make(agent);
        Dress(view, &m_script, {{2, 1.0f, {}}, {41, 1.2f, {{1, 0.6f}}}});
        FakeAvCompositeOf(view->m_composite)->mainHand[0] = m_weapon;
        view->m_mainKind = 1;
        view->SetBaseAlpha(visible ? 255 : 0);
        AvCharSetAttackSpeed(agent, 1.0f, 1.0f);
        Frame();
        FakeAvSoundTake();
        AvCharAttack(agent, 7, 0);
        Frame();
        ASSERT_EQ(AvStreakTestCount(), visible ? 1u : 0u);
        if (visible) {
            EXPECT_FLOAT_EQ(Newest().createRate, 256.0f);
        }
        Frame(0.4f);
        if (visible) {
            EXPECT_EQ(Swishes(), 1u);
            EXPECT_GT(Newest().created, 100u);  // the frames' model gathering made its quads
        }
    }
}

}  // namespace
