// Shore strips: the band's vertices and indices within one cell, the smoothed normals, the
// alpha-0 ends of open chains, the cell that owns a segment, and the unfolding of bends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Shore/ShrBuild.h"

namespace {

constexpr MathRect CELL{0, 0, 3072, 3072};
constexpr Coord2u TEXTURE{112, 112};  // a band 96 units wide; one texture width per 96 units
constexpr uint32_t EDGE = 0xCCFFFFFF;  // opacity 0.8
constexpr uint32_t CLEAR = 0x00FFFFFF;
constexpr uint32_t OUTER = 0x00FFFFFF;

struct Strip {
    std::vector<ShrVertex> v;
    std::vector<uint16_t> i;
};

Strip Build(const std::vector<MathVec2>& points, uint32_t loop, const MathRect& cell = CELL) {
    Strip s;
    ShrBuildStripData(cell, (uint32_t)points.size(), points.data(), 10.0f, loop, TEXTURE, 0.8f, &s.v, &s.i);
    return s;
}

std::vector<uint32_t> Colours(const Strip& s) {
    std::vector<uint32_t> out;
    for (const ShrVertex& v : s.v) out.push_back(v.colour);
    return out;
}

TEST(ShrStrip, ATwoPointOpenChainIsOneQuadWithClearEnds) {
    Strip s = Build({{100, 100}, {292, 100}}, 0);
    ASSERT_EQ(s.v.size(), 4u);
    EXPECT_EQ(s.i, (std::vector<uint16_t>{0, 3, 1, 0, 2, 3}));
    EXPECT_EQ(Colours(s), (std::vector<uint32_t>{OUTER, CLEAR, OUTER, CLEAR}));
    // Outer edge one band width to the left (+y here) and half way up to z 0; inner edge
    // one unit above the altitude.
    EXPECT_FLOAT_EQ(s.v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(s.v[0].y, 196.0f);
    EXPECT_NEAR(s.v[0].z, 4.5f, 1e-5f);
    EXPECT_FLOAT_EQ(s.v[1].z, 9.0f);
    EXPECT_FLOAT_EQ(s.v[2].x, 292.0f);
    EXPECT_FLOAT_EQ(s.v[2].y, 196.0f);
    EXPECT_EQ(s.v[0].v, 1.0f);
    EXPECT_EQ(s.v[1].v, 0.0f);
    EXPECT_EQ(s.v[0].u, 0.0f);
    EXPECT_NEAR(s.v[3].u, 2.0f, 0.02f);  // 192 units: two texture widths
}

TEST(ShrStrip, AFivePointLoopWalksEverySegmentWithItsEdgeColour) {
    const std::vector<MathVec2> loop = {{1000, 1000}, {1400, 1000}, {1500, 1300}, {1200, 1600}, {900, 1300}};
    Strip s = Build(loop, 1);
    EXPECT_EQ(s.v.size(), 12u);  // five leading pairs and the closing pair
    EXPECT_EQ(s.i.size(), 30u);
    for (size_t k = 0; k < s.v.size(); k += 2) {
        EXPECT_EQ(s.v[k].colour, OUTER);
        EXPECT_EQ(s.v[k + 1].colour, EDGE);
    }
    EXPECT_EQ(s.v[11].x, loop[0].x);  // it closes on the first point
    EXPECT_EQ(s.v[11].y, loop[0].y);
}

TEST(ShrStrip, NormalsSmoothOverOneSegmentEachWayForShortLoopsAndTwoOtherwise) {
    auto perp = [](const std::vector<MathVec2>& p, int a, int b) {
        return MathVec2{-(p[b].y - p[a].y), p[b].x - p[a].x};
    };
    auto unit = [](MathVec2 v) {
        float l = std::sqrt(v.x * v.x + v.y * v.y);
        return MathVec2{v.x / l, v.y / l};
    };
    const std::vector<MathVec2> five = {{0, 0}, {100, 0}, {150, 80}, {60, 200}, {-40, 90}};
    const std::vector<MathVec2> eight = {{0, 0}, {100, -10}, {200, 0}, {260, 80}, {240, 200}, {120, 260}, {0, 200}, {-50, 90}};
    struct Case {
        const char* what;
        const std::vector<MathVec2>& points;
        uint32_t loop, index;
        MathVec2 sum;
    } cases[] = {
        {"5-point loop: segments 4 and 0", five, 1, 0, {perp(five, 4, 0).x + perp(five, 0, 1).x, perp(five, 4, 0).y + perp(five, 0, 1).y}},
        {"8-point loop: segments 6 to 1", eight, 1, 0,
         {perp(eight, 6, 7).x + perp(eight, 7, 0).x + perp(eight, 0, 1).x + perp(eight, 1, 2).x,
          perp(eight, 6, 7).y + perp(eight, 7, 0).y + perp(eight, 0, 1).y + perp(eight, 1, 2).y}},
        {"open, first point: segments 0 and 1", five, 0, 0, {perp(five, 0, 1).x + perp(five, 1, 2).x, perp(five, 0, 1).y + perp(five, 1, 2).y}},
        {"open, last point: segments 2 and 3", five, 0, 4, {perp(five, 2, 3).x + perp(five, 3, 4).x, perp(five, 2, 3).y + perp(five, 3, 4).y}},
    };
    for (const Case& c : cases) {
        MathVec2 n = ShrChainNormal((uint32_t)c.points.size(), c.points.data(), c.loop, c.index);
        MathVec2 want = unit(c.sum);
        EXPECT_NEAR(n.x, want.x, 1e-5f) << c.what;
        EXPECT_NEAR(n.y, want.y, 1e-5f) << c.what;
    }
}

TEST(ShrStrip, TheCellHoldingASegmentsStartBuildsIt) {
    const std::vector<MathVec2> chain = {{-100, 50}, {100, 50}, {300, 50}};
    // In the east cell only the second segment starts: it is not the chain's first, so its
    // inner edge keeps the edge colour; it is the last, so its end is clear.
    Strip east = Build(chain, 0);
    ASSERT_EQ(east.v.size(), 4u);
    EXPECT_EQ(Colours(east), (std::vector<uint32_t>{OUTER, EDGE, OUTER, CLEAR}));
    EXPECT_FLOAT_EQ(east.v[1].x, 100.0f);
    // In the west cell the first segment closes with a pair where it leaves the cell.
    Strip west = Build(chain, 0, {-3072, 0, 0, 3072});
    ASSERT_EQ(west.v.size(), 4u);
    EXPECT_EQ(Colours(west), (std::vector<uint32_t>{OUTER, CLEAR, OUTER, EDGE}));
    EXPECT_FLOAT_EQ(west.v[3].x, 100.0f);
    // A cell holding no start has nothing, even with the chain's end in it.
    EXPECT_TRUE(Build({{-100, 50}, {100, 50}}, 0).v.empty());
    EXPECT_EQ(ShrBuildStrip(CELL, 2, std::vector<MathVec2>{{-100, 50}, {100, 50}}.data(), 0, 0, TEXTURE, 1), nullptr);
}

TEST(ShrStrip, ATightBendSwapsTheOuterCornersOfTheQuadThatFolds) {
    // A hairpin: the first quad's outer edge runs backwards over itself at the turn.
    Strip s = Build({{0, 0}, {300, 0}, {300, 40}, {0, 40}}, 0);
    ASSERT_EQ(s.i.size(), 18u);
    const ShrVertex& a = s.v[0];
    const ShrVertex& b = s.v[2];
    const ShrVertex& c = s.v[3];
    // z of (c - b) x (a - b); world z grows downwards, so up-facing is negative.
    EXPECT_LT((c.x - b.x) * (a.y - b.y) - (c.y - b.y) * (a.x - b.x), 0.0f);
    // Vertex 0 now holds the outer corner of point 1 (its normal points along -x).
    EXPECT_NEAR(s.v[0].x, 204.0f, 1e-3f);
    EXPECT_NEAR(s.v[0].y, 0.0f, 1e-3f);
}

}  // namespace
