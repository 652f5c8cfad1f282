/*
 * Fills one dynaset of format 0x109 through lock, write and unlock, then reads it back by numeric
 * id through the device's query table. The fixture gives a test its own device and a reset
 * transform state, and closes the dynaset while the device still exists. The last test uses no
 * fixture: it sets up groups on a bare geometry object and checks the transform range and bounds
 * that come out.
 */
#include "Engine/Gr/GrDynamic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

// Dynamic geometry: dynasets filled by lock and unlock, and what the back ends ask of them
// through the query table.

namespace {

using namespace GrTest;

class GrDynamicFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
        m_dynaset = GrDynasetCreate(0x109, 0);
    }
    void TearDown() override {
        HandleClose(HandleOf(m_dynaset));
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    // The query table takes ids, not handles, so the handle is resolved to its object here and the
    // id read from that.
    uint32_t Id() const { return static_cast<CIGrDynaset*>(HandleGet(HandleOf(m_dynaset), HandleKey('g', 'r', 'g', 'm')))->m_id; }
    HGrDevice m_device = nullptr;
    HGrDynaset m_dynaset = nullptr;
};

const DdiQueryTable& Table() { return *GrDeviceGetQueryTable(); }

TEST_F(GrDynamicFixture, LockedVerticesAndIndicesReachTheBackEndAsWritten) {
    uint8_t* v = GrDynasetLockVertices(m_dynaset, 10);  // 0x109: position, colour, one set: 24 bytes
    for (int i = 0; i < 240; ++i) v[i] = (uint8_t)i;
    // Corners 0 and 2 give a centre of (0 + 2) / 2 = 1 and a half extent of (2 - 0) / 2 = 1, the
    // values read back at the end.
    MathVec3 lo = {0, 0, 0}, hi = {2, 2, 2};
    GrDynasetUnlockVertices(m_dynaset, &lo, &hi);
    EXPECT_EQ(Table().DdiGeometryGetIndexCount(Id()), 0u);  // never locked: no index space
    uint16_t* idx = GrDynasetLockIndices(m_dynaset, 3);
    idx[0] = 2, idx[1] = 1, idx[2] = 0;
    GrDynasetUnlockIndices(m_dynaset);

    EXPECT_EQ(Table().DdiGeometryGetFvf(Id()), 0x109u);
    EXPECT_EQ(Table().DdiGeometryGetVertexCount(Id()), 10u);
    EXPECT_EQ(Table().DdiGeometryGetIndexCount(Id()), 3u);
    uint8_t vertices[240] = {};
    uint16_t indices[3] = {};
    // Starts at 7 so that the 0 checked below must have been written by the output call.
    uint32_t transformed = 7;
    uint32_t frustumId = GrTransformGetFrustum()->m_id;
    Table().DdiGeometryOutput(10, vertices, 0x109, 3, indices, Id(), frustumId, nullptr, &transformed, 0);
    // v is read after the unlock, so the comparison relies on the dynaset's storage staying where
    // it was.
    EXPECT_EQ(memcmp(vertices, v, 240), 0);
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(transformed, 0u);

    const GrBound& b = static_cast<CIGrDynaset*>(HandleGet(HandleOf(m_dynaset), HandleKey('g', 'r', 'g', 'm')))->m_bound;
    EXPECT_EQ(b.m_center.x, 1);
    EXPECT_EQ(b.m_boxExtent.z, 1);
    GrDynasetSetIndices(m_dynaset, 0, nullptr);
    EXPECT_EQ(Table().DdiGeometryGetIndexCount(Id()), 0u);
}

TEST_F(GrDynamicFixture, AFarBoxClearsTheBoundAndStorageKeepsItsBytes) {
    uint8_t* v = GrDynasetLockVertices(m_dynaset, 4);
    v[0] = 42;
    // With an edge at 2,000,000 the bound is emptied: centre x is 0, not the midpoint 1,000,000,
    // and the radius is 0.
    MathVec3 lo = {0, 0, 0}, hi = {2e6f, 1, 1};
    GrDynasetUnlockVertices(m_dynaset, &lo, &hi);
    const GrBound& b = static_cast<CIGrDynaset*>(HandleGet(HandleOf(m_dynaset), HandleKey('g', 'r', 'g', 'm')))->m_bound;
    EXPECT_EQ(b.m_sphereRadius, 0);
    EXPECT_EQ(b.m_center.x, 0);
    v = GrDynasetLockVertices(m_dynaset, 2);  // smaller: same storage, bytes kept
    EXPECT_EQ(v[0], 42);
    GrDynasetUnlockVertices(m_dynaset, &lo, &lo);
}

TEST_F(GrDynamicFixture, MisuseIsFatal) {
    GrDynasetLockVertices(m_dynaset, 1);
    // A death test runs its statement in a child process, so here the vertices stay locked just
    // once and the unlock below still pairs with the first lock.
    EXPECT_DEATH(GrDynasetLockVertices(m_dynaset, 1), "!m_verticesLocked");
    EXPECT_DEATH(GrDynasetUnlockIndices(m_dynaset), "m_indicesLocked");
    MathVec3 zero = {0, 0, 0};
    GrDynasetUnlockVertices(m_dynaset, &zero, &zero);
    uint8_t out[64];
    uint32_t transformed;
    uint32_t frustumId = GrTransformGetFrustum()->m_id;
    EXPECT_DEATH(Table().DdiGeometryOutput(1, out, 0x101, 0, nullptr, Id(), frustumId, nullptr, &transformed, 0),
                 "vertexFvf == m_vertexFvf");
}

class CTestGeometry : public CIGrGeometry {
public:
    uint32_t GetVertexFvf() override { return 1; }
    void Output(uint32_t, void*, uint32_t, uint32_t, uint16_t*, const GrMatrix*, const GrFrustum*, uint32_t*,
                uint32_t) override {}
    uint32_t GetVertexCount() override { return 0; }
};

TEST(GrGeometry, GroupsAndTransformRanges) {
    CTestGeometry* g = new CTestGeometry;
    g->AddRef();
    // No groups and null tables still leave one group with one transform, hence a range of 1.
    GrGeometryInitGroups(g, 0, nullptr, 0, nullptr);
    EXPECT_EQ(g->m_groupCount, 1u);
    EXPECT_EQ(g->m_groupTransformCount[0], 1u);
    EXPECT_EQ(g->m_transformRange, 1u);
    EXPECT_GT(g->m_bound.m_sphereRadius, 0);  // the table root of 0
    g->Release();

    g = new CTestGeometry;
    g->AddRef();
    const uint32_t counts[2] = {1, 2}, indices[2] = {0, 3};
    GrGeometryInitGroups(g, 2, counts, 2, indices);
    // The range is one past the highest index, 3 + 1 = 4, although just two indices are listed.
    EXPECT_EQ(g->m_transformRange, 4u);
    GrBound bounds[2];
    GrGeometryGetGroupBounds(g, bounds);
    EXPECT_EQ(bounds[1].m_sphereRadius, g->m_bound.m_sphereRadius);
    g->Release();
}

}  // namespace
