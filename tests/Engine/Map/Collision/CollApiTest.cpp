/*
 * Feeds hand-built chunks to CollLoad and checks the path edges CollGetPathEdges derives from
 * them. Tests describe shapes as points, have Chunk turn them into bytes, load those with a last
 * argument of 1, and compare the vertices and the flattened segments. One test loads with 0
 * instead, and the last passes damaged chunks that must give null.
 */
#include "Engine/Map/Collision/CollApi.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ByteWriter.h"

namespace {

struct Pt {
    int32_t x, y;
    uint8_t flags;
};

// The header's total covers the points of all shapes, and extraTotal skews only that field, so a
// chunk can contradict its own contents. A shape's count is one byte, which limits it to 255
// points.
std::vector<uint8_t> Chunk(const std::vector<std::vector<Pt>>& shapes, int extraTotal = 0) {
    uint32_t total = 0;
    for (const auto& s : shapes) total += (uint32_t)s.size();
    CByteWriter w;
    w.U32(COLL_SIGNATURE).U8(COLL_VERSION).U16((uint16_t)shapes.size()).U16((uint16_t)(total + extraTotal));
    for (const auto& s : shapes) {
        w.U8((uint8_t)s.size());
        for (const Pt& p : s) w.U32((uint32_t)p.x).U32((uint32_t)p.y).U8(p.flags);
    }
    return w.Vec();
}

std::vector<float> Flat(const Array<MathVec2>& segments) {
    std::vector<float> out;
    for (uint32_t i = 0; i < segments.Count(); ++i) {
        out.push_back(segments[i].x);
        out.push_back(segments[i].y);
    }
    return out;
}

TEST(CollApi, LoadingForTheMapIgnoresTheBytes) {
    CollData* coll = CollLoad(3, "xyz", 0);
    ASSERT_NE(coll, nullptr);
    EXPECT_EQ(coll->shapes.Count(), 0u);
    CollDestroy(coll);
}

TEST(CollApi, SegmentsPairMarkedPointsWithTheirNext) {
    // Two blocking segments along a wall, as the fixture map stores them.
    auto bytes = Chunk({{{-1248, 2304, 1}, {-1248, 1248, 2}, {-1248, 1152, 0}}});
    CollData* coll = CollLoad((uint32_t)bytes.size(), bytes.data(), 1);
    ASSERT_NE(coll, nullptr);
    Array<CollVertex> vertices;
    Array<MathVec2> segments;
    CollGetPathEdges(coll, &vertices, &segments);
    EXPECT_EQ(Flat(segments), (std::vector<float>{-1248, 2304, -1248, 1248, -1248, 1248, -1248, 1152}));
    ASSERT_EQ(vertices.Count(), 3u);
    // Flags 1 and 2 both mark a point and share mark 0x4, but add 0x8 and 0x10 respectively.
    // Marked ids count up from 0x8000, and the unmarked point gets 0.
    EXPECT_EQ(vertices[0].marks, 0xCu);
    EXPECT_EQ(vertices[0].id, 0x8000);
    EXPECT_EQ(vertices[1].marks, 0x14u);
    EXPECT_EQ(vertices[1].id, 0x8001);
    EXPECT_EQ(vertices[2].marks, COLL_MARK_SHAPE_END);
    EXPECT_EQ(vertices[2].id, 0);
    CollDestroy(coll);
}

TEST(CollApi, AMarkedLastPointClosesWithItsOwnShapesFirstPoint) {
    auto bytes = Chunk({{{0, 0, 0}, {10, 0, 1}}, {{100, 100, 0}, {200, 100, 0}}});
    CollData* coll = CollLoad((uint32_t)bytes.size(), bytes.data(), 1);
    ASSERT_NE(coll, nullptr);
    Array<CollVertex> vertices;
    Array<MathVec2> segments;
    CollGetPathEdges(coll, &vertices, &segments);
    // Never (10, 0) with (100, 100), the next shape's first point.
    EXPECT_EQ(Flat(segments), (std::vector<float>{10, 0, 0, 0}));
    EXPECT_EQ(vertices[1].marks, 0xCu | COLL_MARK_SHAPE_END);
    CollDestroy(coll);
}

TEST(CollApi, BrokenChunksGiveNull) {
    auto good = Chunk({{{1, 2, 1}, {3, 4, 0}}});
    // The good chunk is 9 header bytes, 1 count byte and two 9-byte points, so this tries lengths
    // 0 to 27.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CollLoad((uint32_t)n, good.data(), 1), nullptr);
    }
    auto overTotal = Chunk({{{1, 2, 1}, {3, 4, 0}}}, -1);  // more points than the total
    EXPECT_EQ(CollLoad((uint32_t)overTotal.size(), overTotal.data(), 1), nullptr);
    auto wrongVersion = good;
    // Offset 4 is the version byte, right after the four-byte signature.
    wrongVersion[4] = 1;
    EXPECT_EQ(CollLoad((uint32_t)wrongVersion.size(), wrongVersion.data(), 1), nullptr);
}

}  // namespace
