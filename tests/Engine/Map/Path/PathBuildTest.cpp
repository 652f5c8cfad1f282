#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathBuildFixtures.h"
#include "support/LogCapture.h"
#include "Engine/Map/Services/MsMap.h"

namespace {

bool Logged(const CLogCapture& log, const std::string& text) {
    for (const std::string& line : log.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

PathTrapezoid* At(PathState* path, float x, float y, uint32_t map = 0) {
    PathPosition p = {x, y, map, nullptr};
    return IPath::FindTrapezoid(path, p);
}

PbMap Square(double size, std::vector<double> seed) {
    PbMap m;
    PbPolygon({0, 0, size, 0, size, size, 0, size}, &m.segments);
    m.seeds.push_back({seed[0], seed[1], 0});
    return m;
}

TEST(PathBuild, FirstSegmentGivesFourTrapezoids) {
    CPathBuild build;
    const PathSegment s = PbSegment(0, 10, 5, -10);
    build.InsertSegments(1, &s, nullptr);
    EXPECT_EQ(build.TrapezoidCount(), 4u);
    EXPECT_EQ(build.VertexCount(), 2u);
    // Above the start, below the end, and either side.
    EXPECT_NE(build.Locate({0, 20}), build.Locate({0, -20}));
    EXPECT_NE(build.Locate({0, 0}), build.Locate({5, 0}));
    EXPECT_EQ(build.Locate({0, 20})->bottom.y, 10);
}

TEST(PathBuild, SquareWritesOneClosedTrapezoid) {
    PbPath p(PbBuildAndImport({Square(100, {50, 50})}));
    ASSERT_TRUE(p.path);
    const PathMap& map = p.path->staticData->map[0];
    ASSERT_EQ(map.trapezoids.size(), 1u);
    const PathTrapezoid& t = map.trapezoids[0];
    EXPECT_EQ(t.topY, 100);
    EXPECT_EQ(t.bottomY, 0);
    EXPECT_EQ(t.topLeftX, 0);
    EXPECT_EQ(t.bottomRightX, 100);
    EXPECT_EQ(At(p.path, 50, 50), &t);
    EXPECT_EQ(At(p.path, 150, 50), nullptr);
}

TEST(PathBuild, VerticesWithinTheToleranceBuildOneArea) {
    // Side vertices 0.005 apart in height, and a wall from one to near the other: the pieces
    // meet within 0.01 and the square still builds as one closed area.
    PbMap m;
    PbPolygon({0, 0, 100, 0, 100, 50.005, 100, 100, 0, 100, 0, 50}, &m.segments);
    m.segments.push_back(PbSegment(0, 50, 60, 50.004));
    m.seeds.push_back({50, 80, 0});
    PbPath p(PbBuildAndImport({m}));
    ASSERT_TRUE(p.path);
    for (const PathTrapezoid& t : p.path->staticData->map[0].trapezoids) EXPECT_GE(t.topY, t.bottomY);
    EXPECT_NE(At(p.path, 50, 20), nullptr);
    EXPECT_NE(At(p.path, 80, 50.002f), nullptr);
    EXPECT_EQ(At(p.path, 50, 101), nullptr);
}

TEST(PathBuild, PartsBoundedByTheSameSegmentsMerge) {
    // A vertex on the right side cuts the square at y 50; a wall at x 30 then crosses both
    // halves. Left of it both parts lie between the same two segments and become one.
    PbMap m;
    PbPolygon({0, 0, 100, 0, 100, 50, 100, 100, 0, 100}, &m.segments);
    m.segments.push_back(PbSegment(30, 90, 30, 10));
    m.seeds.push_back({60, 60, 0});
    PbPath p(PbBuildAndImport({m}));
    ASSERT_TRUE(p.path);
    EXPECT_EQ(At(p.path, 15, 30), At(p.path, 15, 70));
    EXPECT_NE(At(p.path, 60, 30), At(p.path, 60, 70));
}

TEST(PathBuild, FlatTrapezoidsAreRemoved) {
    // Vertices at the same height on both sides, and a hole whose corners lie on it too:
    // each later split at y 50 leaves a trapezoid of no height, which goes.
    PbMap m;
    PbPolygon({0, 0, 100, 0, 100, 50, 100, 100, 0, 100, 0, 50}, &m.segments);
    PbPolygon({40, 50, 60, 50, 50, 70}, &m.segments);
    m.seeds.push_back({10, 10, 0});
    PbPath p(PbBuildAndImport({m}));
    ASSERT_TRUE(p.path);
    for (const PathTrapezoid& t : p.path->staticData->map[0].trapezoids) {
        const bool single = !t.above[1] && !t.below[1];
        EXPECT_FALSE(t.topY == t.bottomY && single) << t.topY;
    }
    EXPECT_NE(At(p.path, 50, 49), nullptr);
    EXPECT_NE(At(p.path, 10, 50.5f), nullptr);
    EXPECT_EQ(At(p.path, 50, 55), nullptr);  // the hole
}

TEST(PathBuild, VertexKeysTruncateTowardZero) {
    using IPath::IBuild::PathBuildVertexKey;
    struct {
        PathPointD a, b;
        bool same;
    } cases[] = {
        {{5.001, 7.004}, {5.009, 7.0}, true},
        {{5.009, 7.0}, {5.011, 7.0}, false},
        {{-0.011, 1}, {-0.019, 1}, true},
        {{-0.011, 1}, {0.011, 1}, false},  // the same distance apart as the pair above
    };
    for (const auto& c : cases) EXPECT_EQ(PathBuildVertexKey(c.a) == PathBuildVertexKey(c.b), c.same) << c.a.x;
    // Close end points of two segments share one vertex.
    CPathBuild build;
    const PathSegment s[2] = {PbSegment(0, 10, 0, 0), PbSegment(20.004, 10.003, 20, 0)};
    build.InsertSegments(2, s, nullptr);
    EXPECT_EQ(build.VertexCount(), 4u);
    CPathBuild shared;
    const PathSegment t[2] = {PbSegment(0, 10, 0, 0), PbSegment(0.004, 10.003, 20, 0)};
    shared.InsertSegments(2, t, nullptr);
    EXPECT_EQ(shared.VertexCount(), 3u);
}

TEST(PathBuild, FailuresFailTheMapWithALogLine) {
    struct FailCase {
        const char* name;
        PbMap map;
        uint32_t mapIndex;
        const char* logged;
    };
    std::vector<FailCase> cases;
    cases.push_back({"seed outside", Square(100, {150, 50}), 0, "Failure: Infinite trapezoid bounds"});
    {
        PbMap m = Square(100, {50, 50});
        m.seeds.clear();
        cases.push_back({"no seed", m, 0, "seeds reach no trapezoid"});
    }
    {
        // Three by three crossing lines need more pieces than twice their count.
        PbMap m;
        for (int i = 0; i < 3; ++i) m.segments.push_back(PbSegment(-10, 10.0 * i, 40, 10.0 * i));
        for (int i = 0; i < 3; ++i) m.segments.push_back(PbSegment(10.0 * i + 5, 30, 10.0 * i + 5, -10));
        m.seeds.push_back({0, 0, 0});
        cases.push_back({"pieces", m, 0, "more pathing pieces"});
    }
    {
        // A portal to another map with walkable ground on both of its sides.
        PbMap m = Square(100, {10, 50});
        m.segments.push_back(PbSegment(50, 80, 50, 20, 0, 1));
        m.portals.push_back({1, 0, 7, 1});
        cases.push_back({"dual-sided", m, 1, "Failure: Dual-sided portal singleton at (50.000000, 80.000000)"});
    }
    {
        // A portal edge faced by a comb of 1100 vertices: as many trapezoids along it.
        PbMap m;
        std::vector<double> xy = {0, 0};
        for (int i = 0; i <= 1100; ++i) {
            xy.push_back(10 + (i % 2));
            xy.push_back(i);
        }
        xy.push_back(0);
        xy.push_back(1100);
        for (size_t i = 0; i + 2 < xy.size(); i += 2)
            m.segments.push_back(PbSegment(xy[i], xy[i + 1], xy[i + 2], xy[i + 3]));
        m.segments.push_back(PbSegment(0, 1100, 0, 0, 0));
        m.portals.push_back({0, 1, 3, 1});
        m.seeds.push_back({5, 500.5, 0});
        cases.push_back({"long portal", m, 0, "borders 1101 trapezoids"});
    }
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        PathBuildLinkTable* links = PathBuildLinkTableCreate();
        Array<uint8_t> block;
        EXPECT_FALSE(PbBuild(c.mapIndex, c.map, links, &block));
        PathBuildLinkTableDestroy(links);
        EXPECT_TRUE(Logged(log, c.logged));
    }
}

TEST(PathBuild, PortalWithinItsMapBecomesTwoOneSidedRecords) {
    PbMap m = Square(100, {10, 50});
    m.segments.push_back(PbSegment(50, 80, 50, 20, 0, 1));
    m.portals.push_back({1, 1, 7, 1});
    PathBuildLinkTable* links = PathBuildLinkTableCreate();
    CPathBuild build;
    ASSERT_TRUE(build.Build(1, (uint32_t)m.segments.size(), m.segments.data(), 1, m.portals.data(), 1,
                            m.seeds.data(), nullptr, links));
    PathBuildLinkTableDestroy(links);
    using namespace IPath::IBuild;
    const auto& portals = build.Portals();
    ASSERT_EQ(portals.size(), 2u);
    EXPECT_EQ(portals[0].count[SIDE_LEFT], 1u);
    EXPECT_EQ(portals[0].count[SIDE_RIGHT], 0u);
    EXPECT_EQ(portals[1].count[SIDE_LEFT], 0u);
    EXPECT_EQ(portals[1].count[SIDE_RIGHT], 1u);
    // Crossing only in direction 1: the copy is the side the search does not cross from.
    EXPECT_EQ(portals[0].flags, 1u);
    EXPECT_EQ(portals[1].flags, PATH_PORTAL_NO_SEARCH);
    const auto& refs = build.References();
    EXPECT_EQ(refs[portals[1].first[SIDE_RIGHT]]->portalLeft, 1u);
    EXPECT_EQ(refs[portals[0].first[SIDE_LEFT]]->portalRight, 0u);
}

TEST(PathBuild, LaterMapIsClippedToTheEarlierPortalSpan) {
    // Map 0 records portal 5 from y 70 down to 30; map 1's side of it runs 90 to 10 and
    // keeps the portal only between 70 and 30.
    PbMap ground;
    PbPolygon({0, 0, 50, 0, 50, 30, 50, 70, 50, 100, 0, 100}, &ground.segments);
    for (PathSegment& s : ground.segments)
        if (s.start.x == 50 && s.start.y == 70) s.portal = 0;
    ground.portals.push_back({0, 1, 5, 1});
    ground.seeds.push_back({10, 50, 0});
    PbMap deck;
    PbPolygon({50, 10, 90, 10, 90, 90, 50, 90}, &deck.segments, 1);
    for (PathSegment& s : deck.segments)
        if (s.start.x == 50 && s.end.x == 50) s.portal = 0;
    deck.portals.push_back({1, 0, 5, 1});
    deck.seeds.push_back({70, 50, 1});
    PbPath p(PbBuildAndImport({ground, deck}));
    ASSERT_TRUE(p.path);
    const PathMap& plane = p.path->staticData->map[1];
    ASSERT_EQ(plane.portals.size(), 1u);
    const PathPortal& portal = plane.portals[0];
    ASSERT_EQ(portal.trapezoidCount, 1u);
    EXPECT_EQ(portal.trapezoids[0]->topY, 70);
    EXPECT_EQ(portal.trapezoids[0]->bottomY, 30);
    EXPECT_EQ(portal.pair, &p.path->staticData->map[0].portals[0]);
    EXPECT_EQ(At(p.path, 70, 80, 1)->portalLeft, PATH_PORTAL_NONE);
}

// --- Round trip: random polygons with holes against an exact crossing-number test ---------

using Ring = std::vector<double>;

Ring Star(std::mt19937& rng, double cx, double cy, double r0, double r1, int n) {
    std::uniform_real_distribution<double> radius(r0, r1), jitter(-0.3, 0.3);
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + jitter(rng)) / n;
        const double r = radius(rng);
        // Whole units, as the terrain outline gives: equal heights and horizontal edges occur.
        ring.push_back(std::round(cx + r * std::cos(a)));
        ring.push_back(std::round(cy + r * std::sin(a)));
    }
    return ring;
}

bool InsideRing(const Ring& ring, double x, double y) {
    bool inside = false;
    const size_t n = ring.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[2 * i], yi = ring[2 * i + 1], xj = ring[2 * j], yj = ring[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double RingDistance(const Ring& ring, double x, double y) {
    double best = 1e30;
    const size_t n = ring.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const double ax = ring[2 * i], ay = ring[2 * i + 1], bx = ring[2 * j], by = ring[2 * j + 1];
        const double dx = bx - ax, dy = by - ay;
        double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

TEST(PathBuild, RoundTripAgreesWithCrossingNumber) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> vertices(5, 24), holes(0, 3);
        std::vector<Ring> rings = {Star(rng, 0, 0, 600, 1000, vertices(rng))};
        const int holeCount = holes(rng);
        for (int h = 0; h < holeCount; ++h) {
            // Holes on a circle of 300 around the middle, apart from each other.
            const double a = 2 * M_PI * h / 3 + 0.4;
            rings.push_back(Star(rng, 300 * std::cos(a), 300 * std::sin(a), 40, 120, vertices(rng)));
        }
        PbMap m;
        for (const Ring& r : rings) PbPolygon(r, &m.segments);
        std::shuffle(m.segments.begin(), m.segments.end(), rng);
        m.seeds.push_back({0, 0, 0});
        PbPath p(PbBuildAndImport({m}));
        ASSERT_TRUE(p.path);
        std::uniform_real_distribution<double> coord(-1100, 1100);
        for (int i = 0; i < 400; ++i) {
            const float x = (float)coord(rng), y = (float)coord(rng);
            bool nearEdge = false;
            for (const Ring& r : rings) nearEdge |= RingDistance(r, x, y) < 0.5;
            if (nearEdge) continue;
            bool inside = InsideRing(rings[0], x, y);
            for (size_t h = 1; h < rings.size(); ++h) inside &= !InsideRing(rings[h], x, y);
            EXPECT_EQ(At(p.path, x, y) != nullptr, inside) << x << ", " << y;
        }
    }
}

}  // namespace
