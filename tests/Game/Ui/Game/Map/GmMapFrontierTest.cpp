#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "Game/Ui/Game/Map/GmMapFrontierTrace.h"

// The frontier on small layouts of the map view's falloff (20, 500, 1000) and 25-unit cells:
// where the contour points lie, how they chain, and what the ribbon along them draws.

namespace {

constexpr float CELL = 25.0f;

GmMapFrontierFalloff ViewFalloff() {
    GmMapFrontierFalloff f;
    GmMapFrontierMakeFalloff(20.0f, 500.0f, 1000.0f, 0.0f, &f);
    return f;
}

// The sample the trace uses at grid point (i, j): zero on the first row and column.
float Sample(const std::vector<GmMapFrontierPoint>& points, const GmMapFrontierFalloff& f, const MathRect& box,
             int i, int j) {
    if (i <= 0 || j <= 0) return 0.0f;
    GmMapFrontierSample s;
    GmMapFrontierField(points, f, 0, {box.x0 + i * CELL, box.y0 + j * CELL}, &s);
    return s.value;
}

struct Traced {
    std::vector<GmMapFrontierPoint> points;
    GmMapFrontierFalloff f = ViewFalloff();
    MathRect box{};
    std::vector<GmMapFrontierChain> chains;
    explicit Traced(std::vector<GmMapFrontierPoint> p) : points(std::move(p)) {
        if (GmMapFrontierBounds(points, f, &box)) GmMapFrontierTrace(points, f, 0, box, CELL, &chains);
    }
};

// One point of side 1 ringed by four of side 0, whose influence covers all of side 1's: the
// frontier is the edge of side 1's enclave and nowhere meets land that nobody holds.
std::vector<GmMapFrontierPoint> TwoSides() {
    return {{1, 0, {0.0f, 0.0f}},      {2, 0, {800.0f, 0.0f}}, {3, 0, {400.0f, 700.0f}},
            {4, 0, {400.0f, -700.0f}}, {5, 1, {400.0f, 10.0f}}};
}

}  // namespace

// Every contour point sits on a cell edge whose two samples differ in sign, at the point where
// the line between them crosses zero.
TEST(GmMapFrontier, ContourPointsLieOnSignChangingCellEdgesAtTheirInterpolationPoint) {
    Traced t(TwoSides());
    ASSERT_FALSE(t.chains.empty());
    uint32_t checked = 0;
    for (const GmMapFrontierChain& chain : t.chains)
        for (const GmMapFrontierIntercept& p : chain.points) {
            const float gx = (p.position.x - t.box.x0) / CELL, gy = (p.position.y - t.box.y0) / CELL;
            const bool onColumn = std::fabs(gx - std::round(gx)) < 1e-3f;
            const bool onRow = std::fabs(gy - std::round(gy)) < 1e-3f;
            ASSERT_TRUE(onColumn || onRow) << p.position.x << "," << p.position.y;
            ASSERT_FALSE(onColumn && onRow) << "a grid point itself";
            // Along a row the edge runs from column floor(gx); along a column from row floor(gy).
            const int i0 = onRow ? (int)std::floor(gx) : (int)std::round(gx);
            const int j0 = onRow ? (int)std::round(gy) : (int)std::floor(gy);
            const int i1 = onRow ? i0 + 1 : i0, j1 = onRow ? j0 : j0 + 1;
            const float along = onRow ? gx - i0 : gy - j0;
            const float a = Sample(t.points, t.f, t.box, i0, j0), b = Sample(t.points, t.f, t.box, i1, j1);
            ASSERT_NE(a < 0.0f, b < 0.0f) << p.position.x << "," << p.position.y;
            EXPECT_NEAR(along, -a / (b - a), 1e-3f);
            ++checked;
        }
    EXPECT_GT(checked, 20u);
}

// Each contour is one chain in order: neighbours share a cell, no point is taken twice, and
// the pocket of the other side closes on its head.
TEST(GmMapFrontier, EachContourIsOneOrderedChainAndAnEnclaveClosesOnItsHead) {
    Traced t(TwoSides());
    std::set<std::pair<float, float>> seen;
    uint32_t closed = 0;
    for (const GmMapFrontierChain& chain : t.chains) {
        const size_t n = chain.points.size();
        ASSERT_GE(n, 2u);
        for (size_t k = 0; k < n; ++k) {
            const MathVec2& p = chain.points[k].position;
            EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "twice: " << p.x << "," << p.y;
            if (k + 1 == n && !chain.closed) break;
            const MathVec2& q = chain.points[(k + 1) % n].position;
            EXPECT_LE(std::fabs(q.x - p.x), CELL + 1e-3f);
            EXPECT_LE(std::fabs(q.y - p.y), CELL + 1e-3f);
        }
        closed += chain.closed;
    }
    ASSERT_EQ(t.chains.size(), 1u);
    EXPECT_EQ(closed, 1u);
    EXPECT_GT(t.chains[0].points.size(), 8u);
}

TEST(GmMapFrontier, ALoneSideHasNoContourAndNoRibbon) {
    Traced t({{1, 0, {0.0f, 0.0f}}, {2, 0, {400.0f, 300.0f}}});
    EXPECT_TRUE(t.chains.empty());
    std::vector<GmMapFrontierVertex> vertices;
    std::vector<uint16_t> indices;
    GmMapFrontierRibbon(t.chains, 0.5f, 0.17f, 0.18f, &vertices, &indices);
    EXPECT_TRUE(vertices.empty());
    MathRect box;
    EXPECT_FALSE(GmMapFrontierBounds({}, t.f, &box));
}

TEST(GmMapFrontier, RibbonAlphaFollowsTheOpposingInfluenceBand) {
    struct Case {
        float opposing;
        uint8_t alpha;
    } cases[] = {{0.0f, 0}, {0.17f, 0}, {0.175f, 127}, {0.18f, 255}, {3.0f, 255}};
    for (const Case& c : cases) EXPECT_EQ(GmMapFrontierAlpha(c.opposing, 0.17f, 0.18f), c.alpha) << c.opposing;
}

// A chain clear at both ends of its middle segment draws two strips of one quad each; the
// clear segment emits nothing, and u grows by the step over the ribbon's width.
TEST(GmMapFrontier, ClearSegmentsAreSkippedAndRestartTheStrip) {
    GmMapFrontierChain chain;
    const MathVec2 up = {0.0f, 1.0f};  // the ribbon reaches 32 units towards -y
    chain.points = {{{0.0f, 0.0f}, up, 1.0f},
                    {{32.0f, 0.0f}, up, 0.0f},
                    {{64.0f, 0.0f}, up, 0.0f},
                    {{96.0f, 0.0f}, up, 1.0f}};
    std::vector<GmMapFrontierVertex> vertices;
    std::vector<uint16_t> indices;
    GmMapFrontierRibbon({chain}, 1.0f, 0.17f, 0.18f, &vertices, &indices);
    ASSERT_EQ(vertices.size(), 8u);
    ASSERT_EQ(indices.size(), 12u);
    const std::vector<uint16_t> want = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(indices, want);
    EXPECT_EQ(vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(vertices[2].color, 0x00FFFFFFu);
    EXPECT_EQ(vertices[0].y, -32.0f);  // the outer point
    EXPECT_EQ(vertices[1].y, 0.0f);
    EXPECT_EQ(vertices[0].v, 1.0f);
    EXPECT_EQ(vertices[1].v, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].u, 1.0f);  // 32 units along a 32-unit ribbon
    EXPECT_FLOAT_EQ(vertices[4].u, 2.0f);  // the second strip starts where the clear one ended
    EXPECT_FLOAT_EQ(vertices[6].u, 3.0f);
}
