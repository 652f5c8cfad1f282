/*
 * Builds stored path data from fixtures, imports it and checks the PathState that results:
 * numbering, resolved links, portal pairs, prop lookups and obstacle cells. Most tests edit a
 * CntPathData, hand it to PathPtr and assert the pointer before reading through it. One test pins
 * the byte layout itself, and others cut or spoil valid data and expect the import to return null.
 * Tests that call the import directly must free whatever state comes back, even where they expect
 * none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "PathFixtures.h"
#include "support/LogCapture.h"

namespace {

// The base class is constructed before p, so path is already set when p copies it. p is only a
// second view of the same pointer: this struct adds no destructor, and nothing is freed through p.
// Check p before using the arrow, which does no null check.
struct PathPtr : PathFxPath {
    explicit PathPtr(const CntPathData& d) : PathFxPath(d), p(path) {}
    PathState* operator->() const { return path; }
    PathState* p;
};

TEST(PathImport, NodeIdsAndSerialsRunOnAcrossPlanes) {
    CntPathData d = PathFxData(PathFxHolePlane());
    d.maps.push_back(PathFxRectPlane(400, 0, 500, 100));
    d.props = {0, 3};
    PathPtr path(d);
    ASSERT_TRUE(path.p);
    const std::vector<PathMap>& maps = path->staticData->map;
    ASSERT_EQ(maps.size(), 2u);
    // Read order: X nodes, Y nodes, sinks; plane by plane.
    for (uint32_t i = 0; i < 4; ++i) {
        // Numbering starts at 1 and runs through one kind before the next: with four of each, X
        // nodes take 1 to 4, Y nodes 5 to 8 and sinks 9 to 12. Trapezoid serials are a separate
        // count that starts at 0.
        EXPECT_EQ(maps[0].xNodes[i].id, 1 + i);
        EXPECT_EQ(maps[0].yNodes[i].id, 5 + i);
        EXPECT_EQ(maps[0].sinks[i].id, 9 + i);
        EXPECT_EQ(maps[0].trapezoids[i].serial, i);
    }
    // Neither count restarts for the second plane: its sink follows id 12 and its trapezoid
    // follows serial 3. The per-trapezoid arrays on the path therefore need one entry for each
    // trapezoid of all planes together, 4 + 1 = 5.
    EXPECT_EQ(maps[1].sinks[0].id, 13u);
    EXPECT_EQ(maps[1].trapezoids[0].serial, 4u);
    EXPECT_EQ(path->staticData->trapezoidTotal, 5u);
    EXPECT_EQ(path->nodeOfTrapezoid.size(), 5u);
    EXPECT_EQ(path->trapezoidBytes.size(), 5u);
    EXPECT_EQ(path->mapFlags.size(), 2u);
    // The root is the first Y node; links resolve within the plane; vertices are gone.
    EXPECT_EQ(maps[0].root, &maps[0].yNodes[0]);
    // Stored indices have become pointers to elements of the plane's own arrays, so growing or
    // moving those arrays after import would leave the links dangling.
    EXPECT_EQ(maps[0].xNodes[1].child[0], &maps[0].sinks[1]);
    EXPECT_EQ(maps[0].xNodes[1].dy, -100.0f);
    EXPECT_EQ(maps[0].trapezoids[0].above[1], &maps[0].trapezoids[2]);
    EXPECT_EQ(maps[0].trapezoids[3].below[0], &maps[0].trapezoids[1]);
    EXPECT_TRUE(maps[0].vertices.empty());
    EXPECT_EQ(maps[0].seeds.size(), 1u);
    EXPECT_TRUE(PathDataIsCurrent(path.p));
}

TEST(PathImport, PortalsPairBothWays) {
    PathPtr path(PathFxPortalData());
    ASSERT_TRUE(path.p);
    std::vector<PathMap>& maps = path->staticData->map;
    PathPortal& a = maps[0].portals[0];
    PathPortal& b = maps[1].portals[0];
    EXPECT_EQ(a.pair, &b);
    EXPECT_EQ(b.pair, &a);
    EXPECT_EQ(a.ownMap, 0);
    EXPECT_EQ(a.targetMap, 1u);
    EXPECT_EQ(b.ownMap, 1);
    ASSERT_EQ(b.trapezoidCount, 1u);
    EXPECT_EQ(b.trapezoids[0], &maps[1].trapezoids[0]);
    // The trapezoid keeps its portal as an index into its plane's portals, unlike the pair link,
    // which is a pointer. A side without a portal holds PATH_PORTAL_NONE, since 0 is a valid
    // index.
    EXPECT_EQ(maps[0].trapezoids[0].portalRight, 0u);
    EXPECT_EQ(maps[0].trapezoids[0].portalLeft, PATH_PORTAL_NONE);
}

TEST(PathImport, PropLayersAndLookups) {
    CntPathData d = PathFxData(PathFxRectPlane(0, 0, 100, 100));
    for (int i = 0; i < 4; ++i) d.maps.push_back(PathFxRectPlane(0, 0, 10, 10));
    d.props = {9, 5, 5, 5, 8};  // the ground's entry means nothing
    PathPtr path(d);
    ASSERT_TRUE(path.p);
    struct Case {
        uint32_t map;
        int32_t prop, layer;
    } cases[] = {{0, -1, -1}, {1, 5, 0}, {2, 5, 1}, {3, 5, 2}, {4, 8, 0}};
    // A layer is the plane's rank among the planes with the same prop: planes 1, 2 and 3 share
    // prop 5 and get layers 0, 1 and 2, while plane 4 starts again at 0 for prop 8. The ground
    // reports -1 for both.
    for (const Case& c : cases) {
        int32_t prop = 0, layer = 0;
        PathGetProp(path.p, c.map, &prop, &layer);
        EXPECT_EQ(prop, c.prop) << c.map;
        EXPECT_EQ(layer, c.layer) << c.map;
        // The ground has no prop to look up, so the reverse lookup is tried only for the other
        // planes.
        if (c.map) {
            EXPECT_EQ(PathGetMapForProp(path.p, (uint32_t)c.prop, (uint32_t)c.layer), c.map);
        }
    }
    // A failed lookup gives 0, the ground's own number. Prop 5 has only layers 0 to 2, and prop 9
    // stands only in the ground's ignored entry.
    EXPECT_EQ(PathGetMapForProp(path.p, 5, 3), 0u);
    EXPECT_EQ(PathGetMapForProp(path.p, 9, 0), 0u);
    EXPECT_EQ(PathGetMapForProp(path.p, 0xFFFF, 0xFFFF), 0u);

    // A plane number the data does not have (they come from the server) is logged.
    CLogCapture log;
    // Planes run from 0 to 4, so 5 is the first number out of range. Starting both values at 0
    // shows that the call itself writes the -1.
    int32_t prop = 0, layer = 0;
    PathGetProp(path.p, 5, &prop, &layer);
    EXPECT_EQ(prop, -1);
    EXPECT_EQ(layer, -1);
    EXPECT_TRUE(log.Contains("PathGetProp: Map=5 (guid=11111111-22222222-33333333-44444444)"));
    EXPECT_TRUE(log.Contains("PathGetProp: mission=0 map=5"));

    PathSetMapDisabled(path.p, 2);
    EXPECT_EQ(path->mapFlags[2], PATH_MAP_DISABLED);
    PathSetMapEnabled(path.p, 2);
    EXPECT_EQ(path->mapFlags[2], 0u);
}

TEST(PathImport, MismatchByteMakesTheDataNotCurrent) {
    CntPathData d = PathFxData(PathFxRectPlane(0, 0, 100, 100));
    d.mismatch = 1;
    // Unlike damaged content, a mismatch does not stop the import; it only changes what
    // PathDataIsCurrent answers.
    PathPtr path(d);
    ASSERT_TRUE(path.p);
    EXPECT_FALSE(PathDataIsCurrent(path.p));
}

TEST(PathImport, ObstacleGridAsStored) {
    CntPathData d = PathFxData(PathFxRectPlane(0, 0, 100, 100));
    d.columns = 2;
    d.rows = 1;
    // Each cell is a count and the index of its first circle: cell 0 owns circle 0, and cell 1
    // owns circles 1 and 2.
    d.cells = {{1, 0}, {2, 1}};
    d.circles = {{10, 20, 5}, {1500, 20, 3}, {1600, 30, 4}};
    PathPtr path(d);
    ASSERT_TRUE(path.p);
    const PathObstacleGrid& g = path->staticData->obstacles;
    EXPECT_EQ(g.columns, 2u);
    EXPECT_EQ(g.rows, 1u);
    ASSERT_EQ(g.cells.size(), 2u);
    EXPECT_EQ(g.cells[1].count, 2u);
    EXPECT_EQ(g.cells[1].first, 1u);
    EXPECT_EQ(g.circles[2].radius, 4.0f);
}

// The stored form as the format lays it out: the header, the start points, and the plane's
// header and seeds, whose length field counts 16 bytes a seed.
TEST(PathImport, StoredFormPinned) {
    CntPathData d = PathFxData(PathFxRectPlane(0, 0, 100, 100));
    d.startPoints = {{1, 2}};
    std::vector<uint8_t> b = PathFxBytes(d);
    const uint8_t head[] = {0x4C, 0x70, 0xFE, 0xEE, 12, 0, 0, 0, 1, 0, 0, 0,  // signature, version, sequence
                            7, 10, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40,  // tag 7
                            8};
    // The furthest read below ends 82 bytes in, and this check guarantees more than 108, so the
    // fixed offsets stay inside the buffer.
    ASSERT_GT(b.size(), sizeof(head) + 80);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + sizeof(head)), std::vector<uint8_t>(head, std::end(head)));
    // The offsets from here follow from the layout: a 4-byte plane count, a 1-byte tag and a
    // 4-byte length put the header's fields at 9. Its 32 bytes end at 41, where the seeds' tag
    // stands.
    size_t at = sizeof(head) + 4;                  // tag 8's length
    EXPECT_EQ(ByteLoadLe32(&b[at]), 1u);           // one plane
    EXPECT_EQ(b[at + 4], 0u);                      // its header
    EXPECT_EQ(ByteLoadLe32(&b[at + 5]), 32u);
    EXPECT_EQ(ByteLoadLe32(&b[at + 9]), 1u);       // seeds
    EXPECT_EQ(ByteLoadLe32(&b[at + 9 + 8]), 1u);   // trapezoids
    EXPECT_EQ(b[at + 41], 11u);
    EXPECT_EQ(ByteLoadLe32(&b[at + 42]), 16u);     // twice the 8 payload bytes
    EXPECT_EQ(ByteLoadLe32(&b[at + 46]), 0x42480000u);  // 50.0
    PathPtr path(d);
    EXPECT_TRUE(path.p);
}

TEST(PathImport, EveryTruncationFails) {
    std::vector<uint8_t> whole = PathFxBytes(PathFxPortalData());
    static const uint32_t guid[4] = {};
    for (size_t size = 0; size < whole.size(); ++size) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        // The cut is copied into a vector of exactly that size, so a read past the end leaves the
        // allocation instead of finding the remaining bytes. Size 0 is tried as well.
        PathState* path = PathDataImport(guid, (uint32_t)size, cut.data(), nullptr);
        EXPECT_EQ(path, nullptr) << size;
        if (path) PathFree(path);
    }
    // The uncut bytes must import, which shows that the failures above come from the missing tail
    // and not from the fixture.
    PathState* path = PathDataImport(guid, (uint32_t)whole.size(), whole.data(), nullptr);
    EXPECT_NE(path, nullptr);
    if (path) PathFree(path);
}

TEST(PathImport, BadContentFailsWithALogLine) {
    struct Case {
        const char* name;
        std::function<void(CntPathData&)> spoil;
    };
    const Case cases[] = {
        {"fast-save sequence", [](CntPathData& d) { d.sequence = 0xFFFFFFFF; }},
        {"neighbour index", [](CntPathData& d) { d.maps[0].trapezoids[0].above[0] = 1; }},
        {"negative neighbour", [](CntPathData& d) { d.maps[0].trapezoids[0].below[1] = -2; }},
        {"portal index", [](CntPathData& d) { d.maps[0].trapezoids[0].portalLeft = 1; }},
        {"inverted bounds", [](CntPathData& d) { d.maps[0].trapezoids[0].bottomY = 101; }},
        {"root kind", [](CntPathData& d) { d.maps[0].rootKind = 3; }},
        {"sink index", [](CntPathData& d) { d.maps[0].sinks[0] = 1; }},
        {"reference index", [](CntPathData& d) { d.maps[1].references[0] = 1; }},
        {"portal run", [](CntPathData& d) { d.maps[1].portals[0].first = 1; }},
        {"portal target", [](CntPathData& d) { d.maps[1].portals[0].targetMap = 2; }},
        {"prop count", [](CntPathData& d) { d.props = {0, 1, 2}; }},
        {"obstacle cell run",
         [](CntPathData& d) {
             // The single cell claims two circles from index 0 while only one is stored, so its
             // run passes the end.
             d.columns = d.rows = 1;
             d.cells = {{2, 0}};
             d.circles = {{1, 1, 1}};
         }},
        {"portal paired twice",
         [](CntPathData& d) {
             CntPathMap third = PathFxRectPlane(0, 0, 100, 100);
             third.trapezoids[0].portalLeft = 0;
             third.references = {0};
             third.portals = {{1, 0, 0, 7, 0}};
             d.maps.push_back(third);
         }},
    };
    for (const Case& c : cases) {
        CntPathData d = PathFxPortalData();
        c.spoil(d);
        // A new capture for each case, opened before the import, keeps one case's log line from
        // satisfying the next.
        CLogCapture log;
        PathState* path = PathFxImport(d);
        EXPECT_EQ(path, nullptr) << c.name;
        EXPECT_TRUE(log.Contains("PathDataImport: ")) << c.name;
        if (path) PathFree(path);
    }

    // The query graph's references, in a plane that has nodes of every kind.
    const std::pair<const char*, std::function<void(CntPathMap&)>> nodeCases[] = {
        {"X vertex", [](CntPathMap& m) { m.xNodes[0].end = 8; }},
        {"Y vertex", [](CntPathMap& m) { m.yNodes[2].vertex = 8; }},
        {"X child", [](CntPathMap& m) { m.xNodes[0].right = 4; }},
        {"Y child", [](CntPathMap& m) { m.yNodes[0].below = CNT_PATH_Y + 4; }},
        {"sink child", [](CntPathMap& m) { m.xNodes[1].left = CNT_PATH_SINK + 4; }},
    };
    // A child link is an index offset by its node kind: X nodes count from 0, Y nodes from
    // CNT_PATH_Y and sinks from CNT_PATH_SINK. The plane has four of each, so 4 is the first bad
    // index in every kind.
    for (const auto& c : nodeCases) {
        CntPathMap m = PathFxHolePlane();
        c.second(m);
        PathState* path = PathFxImport(PathFxData(m));
        EXPECT_EQ(path, nullptr) << c.first;
        if (path) PathFree(path);
    }
}

TEST(PathImport, CreateKeepsStartPointsAndHasNoPlanes) {
    const uint32_t guid[4] = {1, 2, 3, 4};
    const float start[2] = {0, 0};
    // A created path has no stored data behind it, yet it counts as current, and a prop lookup
    // over its empty plane list still answers 0.
    PathState* path = PathCreate(guid, 1, start);
    EXPECT_EQ(path->staticData->startPoints.size(), 1u);
    EXPECT_TRUE(path->staticData->map.empty());
    EXPECT_TRUE(PathDataIsCurrent(path));
    EXPECT_EQ(PathGetMapForProp(path, 0, 0), 0u);
    PathFree(path);
}

}  // namespace
