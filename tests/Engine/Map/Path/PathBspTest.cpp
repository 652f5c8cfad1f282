/*
 * Checks how the path BSP splits a new segment against those inserted before it. Each table case
 * fills a fresh tree with the earlier segments, inserts one more and compares the reported splits
 * and the clipped start. Inserting is part of SplitSegment, so the order of calls decides which
 * segment is cut, and a repeated segment comes back with no splits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/Path/PathBsp.h"
#include "PathBuildFixtures.h"

namespace {

struct BspCase {
    const char* name;
    std::vector<std::vector<double>> earlier;  // x0 y0 x1 y1 each
    std::vector<double> segment;
    std::vector<PathSplit> expected;           // empty: covered, not inserted
    // Where the segment starts once a covered beginning is cut off; not compared when no splits
    // are expected.
    PathPointD clippedStart;
};

TEST(PathBsp, SplitsOnlyTheNewSegment) {
    // A split's t is measured on the segment as passed in, not as clipped: from y 8 to 0 with 10
    // to 4 covered, the first split is t 0.5, at y 4. isNew is 0 where an earlier segment already
    // has an end point, even if another one passes through that point, as in "merged flags".
    const BspCase cases[] = {
        {"wholly covered", {{0, 10, 0, 0}}, {0, 8, 0, 2}, {}, {}},
        {"covered by two", {{0, 10, 0, 5}, {0, 5, 0, 0}}, {0, 8, 0, 2}, {}, {}},
        {"interior crossing", {{0, 10, 0, -10}}, {-5, 5, 5, -5}, {{0, 1}, {0.5, 1}, {1, 1}}, {-5, 5}},
        {"start on an end point", {{0, 10, 0, 0}}, {0, 0, 5, -5}, {{0, 0}, {1, 1}}, {0, 0}},
        {"start inside an earlier segment", {{0, 10, 0, -10}}, {0, 0, 5, -5}, {{0, 1}, {1, 1}}, {0, 0}},
        {"interior touches an end point", {{0, 0, 5, -20}}, {-5, 5, 5, -5}, {{0, 1}, {0.5, 0}, {1, 1}}, {-5, 5}},
        {"covering start trimmed", {{0, 10, 0, 4}}, {0, 8, 0, 0}, {{0.5, 0}, {1, 1}}, {0, 4}},
        {"collinear inside", {{0, 6, 0, 2}}, {0, 8, 0, 0}, {{0, 1}, {0.25, 0}, {0.75, 0}, {1, 1}}, {0, 8}},
        {"merged flags", {{0, 10, 0, -10}, {0, 0, 3, -10}}, {-5, 5, 5, -5}, {{0, 1}, {0.5, 0}, {1, 1}}, {-5, 5}},
    };
    for (const BspCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPathBsp* bsp = PathBspCreate(0);
        PathSegment clipped;
        std::vector<PathSplit> splits;
        // The outputs are shared by all calls, so the checks below rely on SplitSegment replacing
        // old results rather than appending to them.
        for (const auto& e : c.earlier) bsp->SplitSegment(PbSegment(e[0], e[1], e[2], e[3]), &clipped, &splits);
        const PathSegment s = PbSegment(c.segment[0], c.segment[1], c.segment[2], c.segment[3]);
        bsp->SplitSegment(s, &clipped, &splits);
        ASSERT_EQ(splits.size(), c.expected.size());
        for (size_t i = 0; i < splits.size(); ++i) {
            EXPECT_NEAR(splits[i].t, c.expected[i].t, 1e-9) << i;
            EXPECT_EQ(splits[i].isNew, c.expected[i].isNew) << i;
        }
        if (!splits.empty()) {
            EXPECT_DOUBLE_EQ(clipped.start.x, c.clippedStart.x);
            EXPECT_DOUBLE_EQ(clipped.start.y, c.clippedStart.y);
            // The clipped segment went in: the same segment again is covered.
            bsp->SplitSegment(clipped, &clipped, &splits);
            EXPECT_TRUE(splits.empty());
        }
        PathBspDestroy(bsp);
    }
}

TEST(PathBsp, EarlierSegmentStaysWhole) {
    // A later crossing does not cut the earlier segment: the earlier one as a whole is
    // covered by its own node, not by two halves.
    CPathBsp* bsp = PathBspCreate(0);
    PathSegment clipped;
    std::vector<PathSplit> splits;
    bsp->SplitSegment(PbSegment(0, 10, 0, -10), &clipped, &splits);
    bsp->SplitSegment(PbSegment(-5, 5, 5, -5), &clipped, &splits);
    // If the crossing had cut the first segment at (0, 0), this repeat could report a split there.
    bsp->SplitSegment(PbSegment(0, 10, 0, -10), &clipped, &splits);
    EXPECT_TRUE(splits.empty());
    PathBspDestroy(bsp);
}

}  // namespace
