// Zone BSP, point-in-zone, clearance and the coverage grid.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Engine/Map/Zones/ZnInternal.h"
#include "ZnTestKit.h"

using namespace IZones;

namespace {

// An empty zone set with its own definition store. set.defs points into the same object, so a Set
// must be used where it was made: a copy would still point at the first one's definitions.
struct Set {
    DefStore defs;
    ZoneSet set;
    explicit Set(const MathRect& rect = {-100000, -100000, 100000, 100000}) {
        ZnDefStoreInit(&defs);
        ZnZoneSetInit(&set, rect, false);
        set.defs = &defs;
    }
    // The set goes first, while the definitions it points at still exist.
    ~Set() {
        ZnZoneSetDestroy(&set);
        ZnDefStoreDestroy(&defs);
    }
    // The 0xFFFFFFFF and the null rectangle leave the coverage grid to be worked out from the
    // polygon. The level cell test below passes a byte offset and a rectangle there instead, and
    // fills in the grid bytes itself.
    Zone* Add(const std::vector<MathVec2>& v) {
        return ZnZoneSetAddZone(&set, 0, (uint32_t)v.size(), v.data(), 0, 0, 0xFFFFFFFFu, nullptr);
    }
};

// The plain crossing-number test, with every point well off the edges.
bool Crossing(const std::vector<MathVec2>& v, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const double xi = v[i].x, yi = v[i].y, xj = v[j].x, yj = v[j].y;
        // Comparing both ends with the same strict > counts a vertex level with the point once,
        // not twice, and skips horizontal edges, so yj - yi is never zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double EdgeDistance(const std::vector<MathVec2>& v, double x, double y) {
    double best = 1e30;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const double dx = v[i].x - v[j].x, dy = v[i].y - v[j].y;
        // t is where the point projects onto the edge, 0 at v[j] and 1 at v[i]. It is clamped
        // below so that beyond an end the distance is taken to the vertex. Two equal neighbouring
        // vertices would divide by zero.
        double t = ((x - v[j].x) * dx + (y - v[j].y) * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        best = std::fmin(best, std::hypot(v[j].x + t * dx - x, v[j].y + t * dy - y));
    }
    return best;
}

// A star-shaped polygon round the origin, its inside to the right of its edges.
std::vector<MathVec2> Star(std::mt19937& rng, uint32_t n) {
    std::uniform_real_distribution<float> radius(200, 2000);
    std::vector<MathVec2> v;
    for (uint32_t i = 0; i < n; ++i) {
        // The angle falls with i, so the vertices run clockwise with y up, which puts the inside
        // on the right.
        const double a = -2 * M_PI * i / n;
        const float r = radius(rng);
        v.push_back({(float)(r * std::cos(a)), (float)(r * std::sin(a))});
    }
    return v;
}

}  // namespace

TEST(ZnBspTest, ASquareBuildsFourNodesInTheSameOrderEveryRun) {
    Set a, b;
    a.Add(TkSquare(0, 0, 400, 400));
    b.Add(TkSquare(0, 0, 400, 400));
    ASSERT_EQ(a.set.nodes.Count(), 4u);
    ASSERT_EQ(b.set.nodes.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const BspNode &x = a.set.nodes[i], &y = b.set.nodes[i];
        // Compares raw bytes, so padding or a field left unset in a node would fail here too.
        EXPECT_EQ(std::memcmp(&x, &y, sizeof(BspNode)), 0) << i;
    }
    // The closing edge is inserted last.
    EXPECT_EQ(a.set.nodes[3].x, 400.0f);
    EXPECT_EQ(a.set.nodes[3].y, 0.0f);
}

TEST(ZnBspTest, PointsOnAnEdgeAreOutside) {
    Set s;
    const Zone* zone = s.Add(TkSquare(0, 0, 400, 400));
    EXPECT_EQ(ZnZoneContainsPoint(&s.set, zone, {200, 200}), 1u);
    EXPECT_EQ(ZnZoneContainsPoint(&s.set, zone, {0, 200}), 0u);
    EXPECT_EQ(ZnZoneContainsPoint(&s.set, zone, {200, 400}), 0u);
    EXPECT_EQ(ZnZoneContainsPoint(&s.set, zone, {-1, 200}), 0u);
    // The centre is 200 from each side: a radius of 150 fits and 250 does not. A point outside
    // fails however small its radius, as (-50, 200) does with 10 though the nearest edge is 50
    // away.
    EXPECT_EQ(ZnZoneClearance(&s.set, zone, {200, 200}, 150), 1u);
    EXPECT_EQ(ZnZoneClearance(&s.set, zone, {200, 200}, 250), 0u);
    EXPECT_EQ(ZnZoneClearance(&s.set, zone, {-50, 200}, 10), 0u);
}

TEST(ZnBspTest, PointInZoneAgreesWithCrossingNumberOnRandomPolygons) {
    std::mt19937 rng(87);
    std::uniform_real_distribution<float> coord(-2100, 2100);
    for (uint32_t round = 0; round < 40; ++round) {
        Set s;
        // From 3 to 32 vertices; the last ten rounds go through the small counts again with new
        // radii.
        const std::vector<MathVec2> v = Star(rng, 3 + round % 30);
        const Zone* zone = s.Add(v);
        for (uint32_t k = 0; k < 300; ++k) {
            const float x = coord(rng), y = coord(rng);
            // So close to an edge, rounding may put the two methods on different sides, so such
            // points are not compared.
            if (EdgeDistance(v, x, y) < 0.05) continue;
            ASSERT_EQ(ZnZoneContainsPoint(&s.set, zone, {x, y}) != 0, Crossing(v, x, y))
                << "round " << round << " point " << x << ", " << y;
        }
    }
}

TEST(ZnCoverageTest, ASmallZoneAwayFromTheCornerIsCodeZero) {
    Set s;
    // The square lies within the single cell from 0 to 192 and covers none of its corners. The
    // width is still rounded up to 4 columns, one whole byte of 2-bit codes, while the rows are
    // not rounded.
    const Zone* zone = s.Add(TkSquare(50, 50, 100, 100));
    EXPECT_EQ(zone->cx0, 0);
    EXPECT_EQ(zone->cx1, 4);
    EXPECT_EQ(zone->cy1 - zone->cy0, 1);
    EXPECT_EQ(ZnCoverageCode(&s.set, zone, 0, 0), 0u);
}

TEST(ZnCoverageTest, FiveColumnsMakeAnEightWideGridWithZeroesAtTheEnd) {
    Set s;
    // 2 cells inside wholly, the columns round them on the boundary.
    const Zone* zone = s.Add(TkSquare(100, -50, 100 + 4 * 192 - 10, 434));
    // With cells of 192, x from 100 to 858 touches columns 0 to 4, and five columns round up to 8.
    // y from -50 to 434 touches rows -1 to 2, so there are four rows of two bytes.
    EXPECT_EQ(zone->cx1 - zone->cx0, 8);
    EXPECT_EQ(zone->cy0, -1);
    EXPECT_EQ(zone->cy1, 3);
    EXPECT_EQ(s.set.coverage.Count(), 2u * 4u);
    const uint32_t row[8] = {1, 3, 3, 3, 1, 0, 0, 0};
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(ZnCoverageCode(&s.set, zone, i, j), row[i]) << i << "," << j;
    // Row -1 fills bytes 0 and 1, so row 0 starts at byte 2. The first column is in the highest
    // two bits.
    EXPECT_EQ(s.set.coverage[2], 0x7F);  // row 0: 01 11 11 11
    EXPECT_EQ(s.set.coverage[3], 0x40);  // 01 00 00 00
}

TEST(ZnCoverageTest, AZonePastTheMapEdgeIsGriddedOnlyInside) {
    Set s(MathRect{0, 0, 960, 960});
    const Zone* zone = s.Add(TkSquare(-1000, -1000, 500, 500));
    // The part left of and below the map is cut off, so the grid starts at cell 0. 500 / 192 gives
    // 3 columns and 3 rows, and column 3 is only padding, hence its code 0.
    EXPECT_EQ(zone->cx0, 0);
    EXPECT_EQ(zone->cy0, 0);
    EXPECT_EQ(zone->cx1, 4);
    EXPECT_EQ(zone->cy1, 3);
    EXPECT_EQ(ZnCoverageCode(&s.set, zone, 0, 0), 3u);
    EXPECT_EQ(ZnCoverageCode(&s.set, zone, 2, 2), 1u);
    EXPECT_EQ(ZnCoverageCode(&s.set, zone, 3, 0), 0u);
}

TEST(ZnCoverageTest, LevelCellsGatherTheirGridCells) {
    Set s;
    const std::vector<MathVec2> v = TkSquare(0, 0, 768, 768);
    const IRect rect{0, 0, 4, 4};
    const Zone* zone = ZnZoneSetAddZone(&s.set, 0, 4, v.data(), 0, 0, 0, &rect);
    const uint8_t grid[4] = {0xFF, 0xFF, 0xFF, 0xF7};  // all inside but grid cell (2, 3)
    // The zone was added with offset 0 into this array, so the bytes can be put in afterwards.
    s.set.coverage.Copy(grid, 4);
    const struct {
        uint32_t level;
        int32_t x, y;
        uint32_t code;
    } cases[] = {
        {3, 0, 0, 1},                 // 4 x 4 grid cells, one of them on the boundary
        {2, 0, 0, 3},                 // 2 x 2
        {2, 1, 1, 1},  {1, 2, 3, 1},  // exactly one
        {1, 3, 3, 3},  {0, 7, 7, 3},  // half of one
        {0, 8, 0, 0},                 // past the grid
        {0, -1, 0, 3},                // halved toward zero: grid cell 0
        {4, -1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZnZoneCellCoverage(&s.set, zone, c.level, c.x, c.y), c.code) << c.level << " " << c.x << "," << c.y;
    // Wholly inside, but the 8 x 8 cells of a level-4 cell reach past the grid: boundary.
    const IRect whole{8, 0, 12, 4};
    // Offset 4 is where the bytes appended below begin, just after the first zone's.
    const Zone* inside = ZnZoneSetAddZone(&s.set, 0, 4, v.data(), 0, 0, 4, &whole);
    const uint8_t full[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    s.set.coverage.AddN(full, 4);
    EXPECT_EQ(ZnZoneCellCoverage(&s.set, inside, 3, 2, 0), 3u);
    EXPECT_EQ(ZnZoneCellCoverage(&s.set, inside, 4, 1, 0), 1u);
}
