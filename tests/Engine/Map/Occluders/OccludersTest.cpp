#include "Engine/Map/Occluders/Occluders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "CntOccluders.h"

// The map's occluders: reading the chunk (bounded by its bytes) and the query for those
// within reach of the eye through the distance tree, rebuilt after a change.

namespace {

using Bytes = std::vector<uint8_t>;

// A square of side 400 in the plane y = cy, centred on (cx, cy, cz).
CntOccluder Quad(uint32_t id, float cx, float cy, float cz) {
    return {id, {{cx - 200, cy, cz + 200}, {cx + 200, cy, cz + 200}, {cx + 200, cy, cz - 200}, {cx - 200, cy, cz - 200}}};
}

OccluderSet* Import(const Bytes& chunk) { return OccludersImport((uint32_t)chunk.size(), chunk.data()); }

struct Found {
    uint32_t count = 0;
    std::vector<MathVec3> points;
    std::vector<uint32_t> pointCounts;
};
Found Query(OccluderSet* set, const MathVec3& at) {
    Array<MathVec3> points;
    Array<uint32_t> counts;
    Found f;
    OccludersQuery(set, at, &points, &f.count, &counts);
    f.points.assign(points.Ptr(), points.Ptr() + points.Count());
    f.pointCounts.assign(counts.Ptr(), counts.Ptr() + counts.Count());
    return f;
}

TEST(Occluders, ReachEndsAt20000UnitsFromTheCentre) {
    OccluderSet* set = Import(CntOccludersChunk({Quad(1, 0, 0, -200)}));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->occluders.Count(), 1u);
    const Occluder* o = set->occluders[0];
    EXPECT_EQ(o->id, 1u);
    EXPECT_EQ(o->points.Count(), 4u);
    EXPECT_EQ(o->centre.z, -200.0f);
    struct Case {
        float distance;
        uint32_t found;
    };
    for (const Case& c : {Case{19999, 1}, Case{20000, 1}, Case{20001, 0}}) {
        const Found f = Query(set, {0, c.distance, -200});
        EXPECT_EQ(f.count, c.found) << c.distance;
        EXPECT_EQ(f.points.size(), 4 * c.found) << c.distance;
    }
    EXPECT_EQ(set->nodes[0].m_planes[0], o);  // the tree: one node, the occluder its first pivot
    EXPECT_EQ(set->nodes[0].m_planes[1], nullptr);
    OccludersDestroy(set);
}

TEST(Occluders, AnOccluderAddedAfterAQueryIsSeenByTheNext) {
    OccluderSet* set = Import(CntOccludersChunk({Quad(1, 0, 0, 0)}));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Query(set, {0, 0, 0}).count, 1u);
    const MathVec3 triangle[3] = {{900, 0, 0}, {1200, 0, 0}, {1200, 0, 300}};
    EXPECT_EQ(OccludersAdd(set, triangle, 3, 2), 1u);
    EXPECT_EQ(set->dirty, 1u);
    const Found f = Query(set, {0, 0, 0});
    EXPECT_EQ(f.count, 2u);
    EXPECT_EQ(f.pointCounts, (std::vector<uint32_t>{4, 3}));
    ASSERT_EQ(f.points.size(), 7u);
    EXPECT_EQ(f.points[4].x, 900.0f);
    EXPECT_EQ(set->occluders[1]->centre.x, 1100.0f);
    OccludersDestroy(set);
}

// The tree prunes by its radii; whatever it prunes must lie out of reach. Occluders strewn
// over a wide square, some in clumps, against every centre's plain distance. (The radii and
// the distances they are compared with are the runtime's table square roots, which round
// up: only a point at the very edge of a pivot's reach could be pruned wrongly, and this
// seeded set has none.)
TEST(Occluders, TheTreeFindsExactlyTheOccludersWithinReach) {
    std::mt19937 random(83);
    std::uniform_real_distribution<float> wide(-150000.0f, 150000.0f), near(-3000.0f, 3000.0f);
    OccluderSet* set = OccludersCreate();
    std::vector<MathVec3> centres;
    for (uint32_t i = 0; i < 3000; ++i) {
        const bool clumped = i % 3 == 0 && !centres.empty();
        const MathVec3 base = clumped ? centres[random() % centres.size()] : MathVec3{wide(random), wide(random), 0};
        const MathVec3 c = {base.x + (clumped ? near(random) : 0), base.y + (clumped ? near(random) : 0), near(random)};
        const MathVec3 point = c;  // one point: its own centre
        OccludersAdd(set, &point, 1, i);
        centres.push_back(c);
    }
    for (uint32_t q = 0; q < 200; ++q) {
        const MathVec3 at = {wide(random), wide(random), near(random)};
        std::vector<float> want;
        for (const MathVec3& c : centres) {
            const float dx = c.x - at.x, dy = c.y - at.y, dz = c.z - at.z;
            if (dx * dx + dy * dy + dz * dz <= OCCLUDERS_QUERY_RADIUS * OCCLUDERS_QUERY_RADIUS) want.push_back(c.x);
        }
        const Found f = Query(set, at);
        ASSERT_EQ(f.count, want.size()) << q;
        std::vector<float> got;
        for (const MathVec3& p : f.points) got.push_back(p.x);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << q;
    }
    OccludersDestroy(set);
}

// Quads whose centres are their points' means, 10,000 over a square where about 80 lie in
// reach of a point: a seeded set where the table roots once pruned an occluder at the edge.
TEST(Occluders, QuadsAtTheEdgeOfReachAreFound) {
    std::mt19937 random(1283);
    std::uniform_real_distribution<float> where(-200000.0f, 200000.0f), height(-2000.0f, 0.0f);
    OccluderSet* set = OccludersCreate();
    std::vector<MathVec3> centres;
    for (uint32_t i = 0; i < 10000; ++i) {
        const MathVec3 c = {where(random), where(random), height(random)};
        const MathVec3 quad[4] = {{c.x - 300, c.y, c.z + 200}, {c.x + 300, c.y, c.z + 200},
                                  {c.x + 300, c.y, c.z - 200}, {c.x - 300, c.y, c.z - 200}};
        OccludersAdd(set, quad, 4, i);
        centres.push_back(set->occluders[i]->centre);
    }
    for (uint32_t q = 0; q < 1024; ++q) {
        const MathVec3 at = {where(random), where(random), -500.0f};
        uint32_t want = 0;
        for (const MathVec3& c : centres) {
            const float dx = at.x - c.x, dy = at.y - c.y, dz = at.z - c.z;
            want += dx * dx + dy * dy + dz * dz <= OCCLUDERS_QUERY_RADIUS * OCCLUDERS_QUERY_RADIUS;
        }
        ASSERT_EQ(Query(set, at).count, want) << q;
    }
    OccludersDestroy(set);
}

TEST(Occluders, MalformedChunksGiveNull) {
    const Bytes good = CntOccludersChunk({Quad(1, 0, 0, 0), {2, {{1, 2, 3}}}});
    OccluderSet* set = Import(good);
    ASSERT_NE(set, nullptr);
    OccludersDestroy(set);
    // The stored layout: signature, version 1, tag 0, count, then per occluder its point
    // count and id.
    EXPECT_EQ(Bytes(good.begin(), good.begin() + 16),
              (Bytes{0x42, 0x43, 0x55, 0x46, 1, 0, 0, 0, 0, 2, 0, 4, 1, 0, 0, 0}));
    for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(Import(Bytes(good.begin(), good.begin() + n)), nullptr) << n;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {{"signature", 0, 'X'},           {"version", 4, 2},   {"list tag", 8, 1},
                          {"occluder count past the end", 9, 3}, {"points past the end", 11, 0xFF},
                          {"end tag", good.size() - 1, 0}};
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_EQ(Import(bad), nullptr) << c.what;
    }
}

}  // namespace
