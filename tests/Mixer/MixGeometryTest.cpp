// Occlusion by geometry: sidedness, openness multiplied along the path, degenerate
// polygons, moves inside a tree cell, and a crowded world whose tree answers exactly as a
// plain test of every polygon does.
#include "Mixer/MixGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Mixer/MixChannel.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// A square in the plane z = `z`, wound so that its normal points to +z (front is +z).
std::vector<MixVector> Square(float z, float half = 1.0f, float cx = 0, float cy = 0) {
    return {{cx - half, cy - half, z}, {cx + half, cy - half, z}, {cx + half, cy + half, z}, {cx - half, cy + half, z}};
}

struct Occlusion {
    float direct = -1, reverb = -1;
};
Occlusion Ask(OcclusionManager& m, MixVector s, MixVector e) {
    Occlusion o;
    EXPECT_EQ(m.Query(s, e, &o.direct, &o.reverb), MIX_OK);
    return o;
}
}  // namespace

TEST(MixGeometry, SidesOpennessAndDegeneratePolygons) {
    uint32_t before = MixMem().BytesInUse();
    {
        OcclusionManager m(1000.0f);
        Occlusion empty = Ask(m, {0, 0, -5}, {0, 0, 5});
        EXPECT_EQ(empty.direct, 0.0f);
        EXPECT_EQ(empty.reverb, 0.0f);

        GeometryI* g = nullptr;
        ASSERT_EQ(m.CreateGeometry(&g), MIX_OK);
        std::vector<MixVector> one = Square(0), two = Square(2), line = {{-1, 5, 1}, {0, 5, 1}, {1, 5, 1}};
        ASSERT_EQ(g->AddPolygon(0.5f, 0.25f, false, 4, one.data(), nullptr), MIX_OK);
        EXPECT_EQ(g->AddPolygon(0.5f, 0.25f, false, 2, one.data(), nullptr), MIX_ERR_BAD_PARAM);

        struct Case {
            const char* what;
            MixVector s, e;
            float direct, reverb;
        };
        const Case single[] = {
            {"back to front", {0, 0, -5}, {0, 0, -0.5f}, 0.0f, 0.0f},  // stops short of the plane
            {"back to front, crossing", {0, 0, -5}, {0, 0, 5}, 0.5f, 0.25f},
            {"front to back", {0, 0, 5}, {0, 0, -5}, 0.0f, 0.0f},
            {"beside it", {3, 0, -5}, {3, 0, 5}, 0.0f, 0.0f},
        };
        for (const Case& c : single) {
            SCOPED_TRACE(c.what);
            Occlusion o = Ask(m, c.s, c.e);
            EXPECT_FLOAT_EQ(o.direct, c.direct);
            EXPECT_FLOAT_EQ(o.reverb, c.reverb);
        }

        ASSERT_EQ(g->AddPolygon(0.5f, 0.0f, true, 4, two.data(), nullptr), MIX_OK);   // double-sided
        ASSERT_EQ(g->AddPolygon(1.0f, 1.0f, true, 3, line.data(), nullptr), MIX_OK);  // collinear
        const Case both[] = {
            {"through both", {0, 0, -5}, {0, 0, 5}, 0.75f, 0.25f},
            {"back through the double-sided one only", {0, 0, 5}, {0, 0, -5}, 0.5f, 0.0f},
            {"across the collinear one", {0, 4, 1}, {0, 6, 1}, 0.0f, 0.0f},
        };
        for (const Case& c : both) {
            SCOPED_TRACE(c.what);
            Occlusion o = Ask(m, c.s, c.e);
            EXPECT_FLOAT_EQ(o.direct, c.direct);
            EXPECT_FLOAT_EQ(o.reverb, c.reverb);
        }
        EXPECT_TRUE(g->m_polygons[2]->m_degenerate);

        // Moved, turned a quarter about y (z becomes -x), and switched off.
        g->SetPosition({100, 0, 0});
        EXPECT_FLOAT_EQ(Ask(m, {0, 0, -5}, {0, 0, 5}).direct, 0.0f);
        EXPECT_FLOAT_EQ(Ask(m, {100, 0, -5}, {100, 0, 5}).direct, 0.75f);
        const float turn[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
        ASSERT_EQ(g->SetMatrix(turn), MIX_OK);
        EXPECT_FLOAT_EQ(Ask(m, {100, 0, -5}, {100, 0, 5}).direct, 0.0f);
        EXPECT_FLOAT_EQ(Ask(m, {95, 0, 0}, {105, 0, 0}).direct, 0.75f);
        const float flat[3][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
        EXPECT_EQ(g->SetMatrix(flat), MIX_ERR_BAD_PARAM);
        g->SetActive(false);
        EXPECT_FLOAT_EQ(Ask(m, {95, 0, 0}, {105, 0, 0}).direct, 0.0f);
    }
    EXPECT_EQ(MixMem().BytesInUse(), before);  // the manager released its objects and nodes
}

TEST(MixGeometry, AMoveInsideItsCellOnlyRecomputesBoxes) {
    OcclusionManager m(1000.0f);
    GeometryI *a = nullptr, *b = nullptr;
    ASSERT_EQ(m.CreateGeometry(&a), MIX_OK);
    ASSERT_EQ(m.CreateGeometry(&b), MIX_OK);
    std::vector<MixVector> sq = Square(0);
    a->AddPolygon(0.5f, 0.5f, true, 4, sq.data(), nullptr);
    b->AddPolygon(0.5f, 0.5f, true, 4, sq.data(), nullptr);
    b->SetPosition({500, 0, 0});
    Ask(m, {0, 0, -1}, {0, 0, 1});
    GeoItem* root = m.m_world.m_root;
    GeoItem* parent = a->m_worldItem.m_parent;
    ASSERT_NE(parent, nullptr);
    a->SetPosition({0.001f, 0, 0});  // far below the object's size
    EXPECT_FLOAT_EQ(Ask(m, {0.001f, 0, -1}, {0.001f, 0, 1}).direct, 0.5f);
    EXPECT_EQ(m.m_world.m_root, root);
    EXPECT_EQ(a->m_worldItem.m_parent, parent);
    EXPECT_FLOAT_EQ(parent->m_box[0], a->m_worldItem.m_box[0]);  // the box followed
    a->SetPosition({-700, 0, 0});                                // a real move: taken out and put back
    EXPECT_FLOAT_EQ(Ask(m, {-700, 0, -1}, {-700, 0, 1}).direct, 0.5f);
    EXPECT_FLOAT_EQ(Ask(m, {0, 0, -1}, {0, 0, 1}).direct, 0.0f);
    EXPECT_FLOAT_EQ(Ask(m, {500, 0, -1}, {500, 0, 1}).direct, 0.5f);
}

TEST(MixGeometry, ACrowdedWorldAnswersAsAPlainTestOfEveryPolygon) {
    // Random walls in a 200-unit world, asked along 300 random segments each time. The
    // answer without trees multiplies the openness of every crossed polygon (then stops at
    // 0.05 as the query does), so both must agree up to rounding. Two layouts: a few large
    // objects that overlap, and many small ones, in pairs at the same place, so that items
    // hang in one another's lists.
    struct Layout {
        int objects, wallsEach;
        float cluster;  // how far an object's walls lie from its centre; 0: anywhere
    };
    for (const Layout& layout : {Layout{12, 40, 0.0f}, Layout{80, 3, 8.0f}}) {
        SCOPED_TRACE(layout.objects);
        std::mt19937 random(36);
        std::uniform_real_distribution<float> place(-90.0f, 90.0f), size(0.5f, 6.0f), open(0.1f, 0.6f);
        std::uniform_real_distribution<float> near(-layout.cluster, layout.cluster);
        OcclusionManager m(200.0f);
        struct Wall {
            MixVector v[4];
            float direct, reverb;
            bool both;
        };
        std::vector<Wall> walls;
        MixVector centre = {0, 0, 0};
        for (int o = 0; o < layout.objects; ++o) {
            GeometryI* g = nullptr;
            ASSERT_EQ(m.CreateGeometry(&g), MIX_OK);
            if (o % 2 == 0) centre = {place(random), place(random), place(random)};
            for (int i = 0; i < layout.wallsEach; ++i) {
                float cx = place(random), cy = place(random), cz = place(random), h = size(random);
                if (layout.cluster > 0) {
                    cx = centre.x + near(random);
                    cy = centre.y + near(random);
                    cz = centre.z + near(random);
                }
                Wall w;
                int axis = i % 3;  // walls facing x, y or z
                for (int c = 0; c < 4; ++c) {
                    float u = (c == 1 || c == 2) ? h : -h, v = c >= 2 ? h : -h;
                    w.v[c] = axis == 0   ? MixVector{cx, cy + u, cz + v}
                             : axis == 1 ? MixVector{cx + v, cy, cz + u}
                                         : MixVector{cx + u, cy + v, cz};
                }
                w.direct = open(random);
                w.reverb = open(random);
                w.both = i % 2 == 0;
                ASSERT_EQ(g->AddPolygon(w.direct, w.reverb, w.both, 4, w.v, nullptr), MIX_OK);
                walls.push_back(w);
            }
        }
        int crossed = 0;
        for (int q = 0; q < 300; ++q) {
            MixVector s = {place(random), place(random), place(random)},
                      e = {place(random), place(random), place(random)};
            float direct = 1, reverb = 1;
            bool grazing = false;
            for (const Wall& w : walls) {
                MixVector a = {w.v[1].x - w.v[0].x, w.v[1].y - w.v[0].y, w.v[1].z - w.v[0].z};
                MixVector b = {w.v[3].x - w.v[0].x, w.v[3].y - w.v[0].y, w.v[3].z - w.v[0].z};
                MixVector n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
                float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                n = {n.x / len, n.y / len, n.z / len};
                float d = n.x * w.v[0].x + n.y * w.v[0].y + n.z * w.v[0].z;
                float ds = n.x * s.x + n.y * s.y + n.z * s.z - d, de = n.x * e.x + n.y * e.y + n.z * e.z - d;
                if ((ds > 0) == (de > 0) || (ds > 0 && !w.both)) continue;
                float t = ds / (ds - de);
                MixVector p = {s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t};
                // Inside the wall's rectangle, by its signed distance to the nearest edge.
                float margin = 1e30f;
                for (int k = 0; k < 3; ++k) {
                    auto at = [&](const MixVector& v) { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
                    float lo = std::fmin(at(w.v[0]), at(w.v[2])), hi = std::fmax(at(w.v[0]), at(w.v[2]));
                    if (hi - lo > 1e-3f) margin = std::fmin(margin, std::fmin(at(p) - lo, hi - at(p)));
                }
                if (std::fabs(margin) < 1e-3f) grazing = true;  // either answer is right
                if (margin < 0) continue;
                direct *= 1 - w.direct;
                reverb *= 1 - w.reverb;
            }
            Occlusion o = Ask(m, s, e);
            if (grazing) continue;
            if (direct < 0.05f && reverb < 0.05f) {
                // The query stops early: it may have seen fewer polygons, never fewer than enough.
                EXPECT_GE(o.direct, 0.95f - 1e-4f);
                EXPECT_GE(o.reverb, 0.95f - 1e-4f);
            } else {
                EXPECT_NEAR(o.direct, 1 - direct, 1e-4f) << q;
                EXPECT_NEAR(o.reverb, 1 - reverb, 1e-4f) << q;
            }
            crossed += direct < 1;
        }
        EXPECT_GT(crossed, 20);  // the segments do meet walls
    }
}

// The system's world reaches 3-D channels: a started channel takes the occlusion of the
// line from the listener to it, again whenever it or the world moves.
TEST(MixGeometry, ChannelsTakeTheOcclusionOfTheSystemsWorld) {
    HMixSystem system = MixTestSoundSystem(4, MIX_INIT_STREAM_FROM_UPDATE, 4);
    static std::vector<int16_t> s_pcm(4410, 1000);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)s_pcm.size() * 2, 1);
    const uint32_t mode = (MIX_TEST_GAME_LOOP & ~MIX_MODE_2D) | MIX_MODE_3D;
    HMixSound sound = nullptr, deaf = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)s_pcm.data(), mode, &info, &sound), MIX_OK);
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)s_pcm.data(), mode | MIX_MODE_3D_IGNORE_GEOMETRY, &info, &deaf),
              MIX_OK);
    // A wall square across the z axis at z = 5 and a second at z = 7 (not yet active).
    HMixGeometry wall = nullptr, second = nullptr;
    ASSERT_EQ(MixSystemCreateGeometry(system, &wall), MIX_OK);
    ASSERT_EQ(MixSystemCreateGeometry(system, &second), MIX_OK);
    const MixVector square[4] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    ASSERT_EQ(MixGeometryAddPolygon(wall, 0.5f, 0.25f, true, 4, square, nullptr), MIX_OK);
    ASSERT_EQ(MixGeometryAddPolygon(second, 0.5f, 0.5f, true, 4, square, nullptr), MIX_OK);
    MixVector at5 = {0, 0, 5}, at7 = {0, 0, 7};
    ASSERT_EQ(MixGeometrySetPosition(wall, &at5), MIX_OK);
    ASSERT_EQ(MixGeometrySetPosition(second, &at7), MIX_OK);
    ASSERT_EQ(MixGeometrySetActive(second, false), MIX_OK);

    MixVector far = {0, 0, 10};
    auto play = [&](HMixSound s) {
        HMixChannel handle = 0;
        EXPECT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, s, true, &handle), MIX_OK);
        EXPECT_EQ(MixChannelSet3dAttributes(handle, &far, nullptr), MIX_OK);
        ChannelI* c = nullptr;
        EXPECT_EQ(system->ValidateChannel(handle, &c), MIX_OK);
        return c;
    };
    ChannelI* c = play(sound);
    ChannelI* ignoring = play(deaf);
    // Resumed, each is updated while its voice is still paused: just set up, it takes its
    // occlusion at once instead of easing towards it.
    ASSERT_EQ(MixChannelSetPaused(c->m_handle, false), MIX_OK);
    ASSERT_EQ(MixChannelSetPaused(ignoring->m_handle, false), MIX_OK);
    EXPECT_FLOAT_EQ(c->m_targetDirect, 0.5f);
    EXPECT_FLOAT_EQ(c->m_targetReverb, 0.25f);
    EXPECT_FLOAT_EQ(c->m_directOcclusion, 0.5f);
    EXPECT_FLOAT_EQ(c->m_directGain, 0.5f);
    EXPECT_EQ(ignoring->m_targetDirect, 0.0f);
    EXPECT_EQ(ignoring->m_directGain, 1.0f);

    ASSERT_EQ(MixGeometrySetActive(second, true), MIX_OK);  // the world changed
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_FLOAT_EQ(c->m_targetDirect, 0.75f);
    EXPECT_FLOAT_EQ(c->m_targetReverb, 1.0f - 0.75f * 0.5f);
    MixVector aside = {10, 0, 10};  // the channel moved: the line passes both walls
    ASSERT_EQ(MixChannelSet3dAttributes(c->m_handle, &aside, nullptr), MIX_OK);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(c->m_targetDirect, 0.0f);

    ASSERT_EQ(MixChannelSet3dAttributes(c->m_handle, &far, nullptr), MIX_OK);
    ASSERT_EQ(MixGeometryRelease(second), MIX_OK);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_FLOAT_EQ(c->m_targetDirect, 0.5f);
    EXPECT_EQ(MixGeometryAddPolygon(nullptr, 1, 1, true, 4, square, nullptr), MIX_ERR_BAD_HANDLE);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    EXPECT_EQ(MixSoundRelease(deaf), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);  // frees the world with the wall in it
}
