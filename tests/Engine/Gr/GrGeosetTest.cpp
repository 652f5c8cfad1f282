#include "Engine/Gr/GrGeoset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"
#include "support/LogCapture.h"

// Geosets: groups and their counts, the checks of outside data at creation, re-indexing,
// and the ray, cone and cylinder queries.

namespace {

using namespace GrTest;

constexpr float INF = std::numeric_limits<float>::infinity();

struct GroupedVertex {
    float x, y, z;
    uint32_t group;
};

class GrGeosetFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
    }
    void TearDown() override {
        for (HGrGeoset g : m_geosets) HandleClose(HandleOf(g));
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    HGrGeoset Keep(HGrGeoset g) {
        if (g) m_geosets.push_back(g);
        return g;
    }
    // Triangles of positions only (format 0x001).
    HGrGeoset Positions(const std::vector<MathVec3>& p, const std::vector<uint16_t>& idx) {
        return Keep(GrGeosetCreate((uint32_t)p.size(), GR_FVF_POSITION, p.data(), (uint32_t)idx.size(), idx.data(), 0));
    }
    HGrDevice m_device = nullptr;
    std::vector<HGrGeoset> m_geosets;
};

GrGeoset* Ptr(HGrGeoset g) { return IGrGeosetFromHandle(g); }

TEST_F(GrGeosetFixture, GroupsCountTheirVertices) {
    const GroupedVertex v[5] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}, {2, 2, 0, 1}};
    const uint32_t transforms[2] = {2, 1}, indices[3] = {0, 3, 1};
    HGrGeoset g = Keep(GrGeosetCreateGrouped(5, 0x003, v, 0, nullptr, 2, transforms, 3, indices, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Ptr(g)->m_data->m_groupVertexCount[0], 2u);
    EXPECT_EQ(Ptr(g)->m_data->m_groupVertexCount[1], 3u);
    EXPECT_EQ(IGrGeosetGetTransformCount(Ptr(g)), 4u);  // highest index 3, plus 1
    GrBound bounds[2];
    IGrGeosetGetGroupBounds(Ptr(g), bounds);
    EXPECT_EQ(bounds[0].m_center.x, 0.5f);
    EXPECT_EQ(bounds[1].m_center.x, 1.0f);

    const GroupedVertex zero[5] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}};
    HGrGeoset one = Keep(GrGeosetCreateGrouped(5, 0x003, zero, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    ASSERT_NE(one, nullptr);  // group count 0: one group of every vertex
    EXPECT_EQ(IGrGeosetGetGroupCount(Ptr(one)), 1u);
    EXPECT_EQ(Ptr(one)->m_data->m_groupVertexCount[0], 5u);
    EXPECT_EQ(IGrGeosetVertexSize(0x0201), 28u);  // two sets: only the highest bit counts
    EXPECT_EQ(IGrGeosetVertexSize(0x0301), 28u);
}

TEST_F(GrGeosetFixture, OutsideDataIsCheckedAtCreation) {
    CLogCapture log;
    // A group index at or past the group count refuses the geoset.
    const GroupedVertex v[3] = {{0, 0, 0, 0}, {1, 0, 0, 2}, {0, 1, 0, 1}};
    EXPECT_EQ(GrGeosetCreateGrouped(3, 0x003, v, 0, nullptr, 2, nullptr, 0, nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("vertex 1 names group 2 of 2"));
    // Triangles naming vertices past the count are dropped, the rest kept in order.
    HGrGeoset g = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 7, 1, 2, 1, 0, 1, 9});
    EXPECT_EQ(IGrGeosetGetIndexCount(Ptr(g)), 6u);
    EXPECT_EQ(Ptr(g)->m_data->m_indices[3], 2u);
    EXPECT_TRUE(log.Contains("2 triangles name vertices past the 3"));
    // The program's own misuse stays fatal.
    EXPECT_DEATH(GrGeosetCreate(1, 0x100, v, 0, nullptr, 0), "vertexFvf & GR_FVF_POSITION");
    EXPECT_DEATH(GrGeosetCreateGrouped(3, 0x001, v, 0, nullptr, 2, nullptr, 0, nullptr, 0),
                 "\\(groupCount <= 1\\) \\|\\| \\(vertexFvf & GR_FVF_GROUP\\)");
}

struct GroupTableCase {
    const char* name;
    std::vector<uint32_t> counts;   // per group
    std::vector<uint32_t> indices;  // the transform list
    const char* logged;             // null: accepted
};
const GroupTableCase GROUP_TABLE_CASES[] = {
    {"one to four transforms", {1, 4}, {0, 1, 2, 3, 4}, nullptr},
    {"no transform", {0, 1}, {0, 1}, "group 0 uses 0 transforms"},
    {"five transforms", {5, 1}, {0, 1, 2, 3, 4, 5}, "group 0 uses 5 transforms"},
    {"more than the list holds", {2, 2}, {0, 1, 2}, "group 1 uses 2 transforms (3 listed)"},
    {"the highest index", {1, 1}, {0, 0xFFFF}, nullptr},
    {"an index past reason", {1, 1}, {0, 0x10000}, "transform index 65536 past 65535"},
    {"an index that wraps the count", {1, 1}, {0, 0xFFFFFFFF}, "transform index 4294967295"},
};

TEST_F(GrGeosetFixture, GroupTransformTablesFromDataAreChecked) {
    const GroupedVertex v[2] = {{0, 0, 0, 0}, {1, 0, 0, 1}};
    for (const GroupTableCase& c : GROUP_TABLE_CASES) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        HGrGeoset g = Keep(GrGeosetCreateGrouped(2, 0x003, v, 0, nullptr, 2, c.counts.data(),
                                                 (uint32_t)c.indices.size(), c.indices.data(), 0));
        EXPECT_EQ(g != nullptr, c.logged == nullptr);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(GrGeosetFixture, ReindexingCopiesAndSetIndicesDropsGroupsPastTheCount) {
    std::vector<GroupedVertex> v;
    for (uint32_t i = 0; i < 30; ++i) v.push_back({(float)i, 0, 0, i / 10});
    const uint16_t tri[3] = {0, 1, 2};
    HGrGeoset g = Keep(GrGeosetCreateGrouped(30, 0x003, v.data(), 3, tri, 3, nullptr, 0, nullptr, 0));
    const uint16_t other[3] = {14, 13, 12};
    HGrGeoset copy = Keep(GrGeosetCreateReindexed(g, 3, other, 0));
    EXPECT_EQ(Ptr(copy)->m_data->m_indices[0], 14u);
    EXPECT_EQ(Ptr(g)->m_data->m_indices[0], 0u);
    EXPECT_NE(Ptr(copy)->m_id, Ptr(g)->m_id);

    GrGeosetData* before = Ptr(g)->m_data;
    GrGeosetSetIndices(g, 3, other, 15, 0);
    EXPECT_NE(Ptr(g)->m_data, before);  // a new record: the old data never changes
    EXPECT_EQ(IGrGeosetGetGroupCount(Ptr(g)), 2u);
    EXPECT_EQ(IGrGeosetGetVertexCount(Ptr(g)), 15u);
    GrGeosetSetIndices(g, 3, other, 20, 0);
    EXPECT_EQ(IGrGeosetGetGroupCount(Ptr(g)), 3u);
    uint32_t bufferCount, fvf;
    const uint8_t* bytes;
    GrDeviceGetQueryTable()->DdiGeosetGetBuffers(Ptr(g)->m_id, &bufferCount, &bytes, &fvf);
    EXPECT_EQ(bufferCount, 30u);
    EXPECT_EQ(fvf, 0x003u);
    uint32_t indexCount, vertexCount;
    const uint16_t* indices;
    GrDeviceGetQueryTable()->DdiGeosetGetData(Ptr(g)->m_id, &indexCount, &indices, &vertexCount);
    EXPECT_EQ(indexCount, 3u);
    EXPECT_EQ(vertexCount, 20u);
}

// A triangle in the plane z = 5 wound to face the query along +z.
const std::vector<MathVec3> FACING = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};

TEST_F(GrGeosetFixture, ARayStopsAtTheTrianglesPlaneAndSkipsTheOtherWinding) {
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1}, twice = {0, 0, 2};
    HGrGeoset facing = Positions(FACING, {0, 2, 1});
    HGrGeoset reversed = Positions(FACING, {0, 1, 2});
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(facing, &origin, &along, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 5);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(facing, &origin, &twice, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 10);  // times the direction's length
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(reversed, &origin, &along, 0, &d), 0u);
    EXPECT_EQ(d, 100);
    d = 3;  // nothing closer than the caller's distance
    EXPECT_EQ(GrGeosetIntersectCone(facing, &origin, &along, 0, &d), 0u);
    // The world slot places the geoset.
    MathVec3 move = {0, 0, 2};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &move);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCylinder(facing, &origin, &along, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 7);
}

TEST_F(GrGeosetFixture, ARayOverATriangleWithoutAreaIsSkipped) {
    // Three points on one line through the query axis: no normal. Model and map data can
    // hold these.
    HGrGeoset flat = Positions({{-1, -1, 5}, {1, 1, 5}, {0, 0, 5}, {-1, -1, 5}, {1, -1, 5}, {0, 1, 5}},
                               {0, 1, 2, 3, 5, 4});
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(flat, &origin, &along, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 5);  // the good triangle still counts
    HGrGeoset onlyFlat = Positions({{-1, -1, 5}, {1, 1, 5}, {0, 0, 5}}, {0, 1, 2});
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(onlyFlat, &origin, &along, 0, &d), 0u);
    EXPECT_EQ(d, 100);
}

TEST_F(GrGeosetFixture, ConesAndCylindersWidenTheQuery) {
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    // Every vertex inside the cone: the smallest z.
    HGrGeoset small = Positions({{-0.1f, -0.1f, 6}, {0.1f, -0.1f, 8}, {0, 0.1f, 7}}, {0, 2, 1});
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(small, &origin, &along, 0.5f, &d), 1u);
    EXPECT_EQ(d, 6);
    // A triangle beside the axis: the ray misses, a wide enough cone or cylinder reaches it.
    HGrGeoset beside = Positions({{2, -1, 10}, {4, -1, 10}, {3, 1, 10}}, {0, 2, 1});
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(beside, &origin, &along, 0, &d), 0u);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(beside, &origin, &along, 0.1f, &d), 0u);  // reach 1 at z = 10
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCone(beside, &origin, &along, 0.3f, &d), 1u);
    EXPECT_NEAR(d, 10, 1e-4f);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCylinder(beside, &origin, &along, 1.0f, &d), 0u);  // the outcodes reject it
    EXPECT_EQ(d, 100);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCylinder(beside, &origin, &along, 2.5f, &d), 1u);
    EXPECT_NEAR(d, 10, 1e-4f);
}

// Model and map files can hold any finite coordinates. Where single precision overflows
// or loses the hit (a plane normal of infinite parts, a contact far beyond the vertices),
// a cone or cylinder query still ends: it finds nothing, or a distance no nearer than the
// triangle's nearest vertex allows.
struct FarPickCase {
    const char* name;
    std::vector<MathVec3> triangle;  // wound to face the query along +z
    bool cone;
    float reach;  // slope or radius
};

TEST_F(GrGeosetFixture, ConeAndCylinderPicksOverExtremeCoordinatesEnd) {
    const std::vector<MathVec3> huge = {{-1e19f, -1e19f, 5}, {1e19f, -1e19f, 5}, {0, 1e19f, 5}};
    const std::vector<MathVec3> slanted = {{-3e18f, -3e18f, 1e18f}, {3e18f, -3e18f, 2e18f}, {0, 3e18f, 3e18f}};
    const std::vector<MathVec3> steep = {{-1e30f, -1, 1e30f}, {1e30f, -1, 1e30f}, {0, 1, 1}};
    const FarPickCase cases[] = {
        {"cone over a triangle whose normal overflows", huge, true, 0.5f},
        {"cylinder over a triangle whose normal overflows", huge, false, 1.0f},
        {"cone over a far slanted triangle", slanted, true, 0.25f},
        {"cylinder over a far slanted triangle", slanted, false, 100.0f},
        {"cone over a triangle reaching to 1e30", steep, true, 0.5f},
        {"cylinder over a triangle reaching to 1e30", steep, false, 3.0f},
    };
    const MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    for (const FarPickCase& c : cases) {
        SCOPED_TRACE(c.name);
        HGrGeoset geoset = Positions(c.triangle, {0, 2, 1});
        float nearest = std::min(c.triangle[0].z, std::min(c.triangle[1].z, c.triangle[2].z));
        float d = INF;
        uint32_t hit = c.cone ? GrGeosetIntersectCone(geoset, &origin, &along, c.reach, &d)
                              : GrGeosetIntersectCylinder(geoset, &origin, &along, c.reach, &d);
        if (hit) {
            EXPECT_FALSE(std::isnan(d));
            EXPECT_GE(d + 0.1f, nearest);
        } else {
            EXPECT_EQ(d, INF);
        }
    }
}

TEST_F(GrGeosetFixture, CollectingAlongTheAxisAppendsEachHitTrianglesPositions) {
    HGrGeoset two = Positions({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}, {-1, -1, 9}, {1, -1, 9}, {0, 1, 9}, {5, 5, 5},
                               {6, 5, 5}, {5, 6, 5}},
                              {0, 2, 1, 3, 5, 4, 6, 8, 7});
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    Array<MathVec3> out;
    GrGeosetCollectTriangles(two, &origin, &along, 0, &out);
    ASSERT_EQ(out.Count(), 6u);
    EXPECT_EQ(out[1].y, 1);  // index order: 0, 2, 1, then 3, 5, 4
    EXPECT_EQ(out[5].z, 9);
    out.Free();
}

TEST_F(GrGeosetFixture, SweepsAndCollectionsMeetTheGeosetWhereTheWorldMatrixPutsIt) {
    // A triangle around the axis and one off it at (5, 5), both at z 5, moved 2 down.
    HGrGeoset g = Positions({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}},
                            {0, 2, 1, 3, 5, 4});
    const MathVec3 move = {0, 0, 2}, down = {0, 0, 1};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &move);
    struct Case {
        MathVec3 origin;
        float radius;
        uint32_t hit;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 1},    // a ray onto the first
        {{3, 0, 0}, 0, 0},    // a ray between them
        {{3, 0, 0}, 2.5f, 1}, // a disc wide enough to reach the first
        {{0, 0, 8}, 0, 0},    // starting below both
    };
    for (const Case& c : cases) {
        for (auto sweep : {GrGeosetSweep, GrGeosetSweepDown}) {
            float d = 100;
            EXPECT_EQ(sweep(g, &c.origin, &down, c.radius, &d), c.hit) << c.origin.x << " " << c.radius;
            EXPECT_NEAR(d, c.hit ? 7 - c.origin.z : 100, 1e-4f);
        }
    }
    // The collection looks down from the point however far, appends the untransformed
    // positions and counts one index per point.
    GrGeosetCollection found;
    const MathVec3 above = {0, 0, -1000}, wide = {2, 2, -1000};
    EXPECT_EQ(GrGeosetCollect(g, &above, &found, 0), 3u);
    EXPECT_EQ(GrGeosetCollect(g, &wide, &found, 5), 6u);
    ASSERT_EQ(found.points.Count(), 9u);
    EXPECT_EQ(found.indexCount, 9u);
    EXPECT_EQ(found.points[0].z, 5);
    EXPECT_EQ(found.points[6].x, 5);
}

TEST_F(GrGeosetFixture, PickingWithGroupMatrices) {
    const GroupedVertex v[6] = {{-1, -1, 5, 0}, {0, 1, 5, 0}, {1, -1, 5, 0},
                                {-1, -1, 5, 1}, {0, 1, 5, 1}, {1, -1, 5, 1}};
    const uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
    GrGeoset* g = IGrGeosetCreate(6, 0x003, v, 6, idx, 0);
    ASSERT_EQ(g, nullptr);  // one group only: group 1 is past the count
    HGrGeoset grouped = Keep(GrGeosetCreateGrouped(6, 0x003, v, 6, idx, 2, nullptr, 0, nullptr, 0));
    GrMatrix m[2];
    GrMatrixIdentity(&m[0]);
    GrMatrixIdentity(&m[1]);
    m[0].m[0][3] = 50;  // group 0 moved off the axis
    m[1].m[2][3] = -2;  // group 1 brought nearer
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    float d = INF;
    EXPECT_EQ(IGrGeosetIntersect(Ptr(grouped), m, &origin, &along, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 3);
}

TEST_F(GrGeosetFixture, AppendingConvertsVerticesAndRebasesIndices) {
    // The combiner's step: two geosets into one buffer, the second through a world matrix.
    HGrGeoset a = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    HGrGeoset b = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    struct V101 {
        float p[3], uv[2];
    } out[7];
    uint16_t indices[9];
    uint32_t vertexBase = 0, indexBase = 0;
    GrMatrix world, tex;
    GrMatrixIdentity(&world);
    GrMatrixIdentity(&tex);
    world.m[2][3] = 5;
    tex.m[0][3] = 0.5f;  // shifts u
    IGrGeosetAppend(Ptr(a), out, 0x101, indices, &vertexBase, &indexBase, nullptr, &tex);
    IGrGeosetAppend(Ptr(b), out, 0x101, indices, &vertexBase, &indexBase, &world, &tex);
    EXPECT_EQ(vertexBase, 7u);
    EXPECT_EQ(indexBase, 9u);
    EXPECT_EQ(indices[3], 3);
    EXPECT_EQ(indices[8], 6);
    EXPECT_EQ(out[0].p[2], 0);
    EXPECT_EQ(out[6].p[2], 5);
    EXPECT_EQ(out[6].uv[0], 0.5f);  // the missing set zeroed, then moved by the texture matrix
    const float fill[2] = {0.25f, 0.75f};
    IGrGeosetFillTexCoord(Ptr(a), out, 0x101, sizeof(V101), fill, 0);
    EXPECT_EQ(out[2].uv[1], 0.75f);
    IGrGeosetFillTexCoord(Ptr(a), out, 0x101, sizeof(V101), nullptr, 0);  // the centre of x and y
    EXPECT_FLOAT_EQ(out[0].uv[0], 1.0f / 3);
    IGrGeosetClearTexCoord(Ptr(a), out, 0x101, sizeof(V101), 0);
    EXPECT_EQ(out[1].uv[0], 0);
}

}  // namespace
