/*
 * Pins down the vertex and index layout of the generated box, disc, cylinder, sphere and quad. The
 * builders fill two caller-owned arrays, which a test reuses from one build to the next and frees
 * at its end. Counts and chosen index runs fix the vertex order, and positions compared exactly
 * show that seams close. The last test makes geosets through the public functions and checks that
 * the same counts arrive there.
 */
#include "Engine/Gr/GrShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GrTestDevice.h"

// Procedural shapes: counts, indices, the cylinder's seam and texture rims.

namespace {

using namespace GrTest;

std::vector<uint16_t> Indices(const Array<uint16_t>& a) { return std::vector<uint16_t>(a.Ptr(), a.Ptr() + a.Count()); }

// Exact comparison is meant: the doubled vertices of a seam must match bit for bit, or a crack
// could show between them.
bool SamePosition(const GrShapeVertex& a, const GrShapeVertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z;
}

// The counts fit two fans of a centre and four corners plus four separate side quads: 5 + 5 + 4 *
// 4 = 26 vertices and 12 + 12 + 4 * 6 = 48 indices.
TEST(GrShape, ABoxHas26VerticesAnd48IndicesEvenWhenFlat) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildBox({0, 0, 0}, {2, 4, 6}, &v, &idx);
    ASSERT_EQ(v.Count(), 26u);
    ASSERT_EQ(idx.Count(), 48u);
    EXPECT_EQ(v[0].position.x, 1);  // bottom centre
    EXPECT_EQ(v[0].normal.z, -1);
    EXPECT_EQ(v[25].u, 1);
    EXPECT_EQ(v[25].position.z, 6);
    const std::vector<uint16_t> head = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 5, 6, 7};
    EXPECT_EQ(std::vector<uint16_t>(idx.Ptr(), idx.Ptr() + 15), head);
    EXPECT_EQ(std::vector<uint16_t>(idx.Ptr() + 42, idx.Ptr() + 48), (std::vector<uint16_t>{22, 23, 24, 24, 23, 25}));
    // A box of no size keeps its full layout, and the unchanged counts also show that a build
    // replaces what the arrays held instead of adding to it.
    IGrShape::BuildBox({1, 1, 1}, {1, 1, 1}, &v, &idx);
    EXPECT_EQ(v.Count(), 26u);
    EXPECT_EQ(idx.Count(), 48u);
    MathVec3 lo = {0, 0, 0}, hi = {1, -1, 1};
    EXPECT_DEATH(IGrShape::BuildBox(lo, hi, &v, &idx), "maxPoint.y >= minPoint.y");
    v.Free();
    idx.Free();
}

TEST(GrShape, AThreeSegmentDiscFansFromItsCentre) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildDisc({5, 5, 2}, 2, 3, 1, &v, &idx);
    ASSERT_EQ(v.Count(), 4u);
    // The last triangle returns to vertex 1, so the disc needs no doubled rim vertex: one centre
    // and three rim points make 4.
    EXPECT_EQ(Indices(idx), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2, 0, 1, 3}));
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[1].position.x, 7);
    EXPECT_EQ(v[1].u, 1);  // mode 1: 0.5 + 0.5 cos 0
    IGrShape::BuildDisc({0, 0, 0}, 1, 4, 0, &v, &idx);
    EXPECT_EQ(v[1].u, 1);  // other modes: cos a, sin a
    EXPECT_EQ(v[0].u, 0);
    EXPECT_DEATH(IGrShape::BuildDisc({0, 0, 0}, 1, 2, 0, &v, &idx), "rings >= 3");
    v.Free();
    idx.Free();
}

TEST(GrShape, AThreeSegmentCylinderClosesItsSeam) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    const float z[2] = {0, 4};
    IGrShape::BuildCylinder(0, 0, 2, z, 3, &v, &idx);  // height = diameter
    // Each cap has a centre, three rim points and a repeat of the first, and the side has 2 * (3 +
    // 1) vertices: 5 + 5 + 8 = 18. The repeats let the texture coordinates differ where the
    // positions meet.
    ASSERT_EQ(v.Count(), 18u);
    ASSERT_EQ(idx.Count(), 36u);
    EXPECT_TRUE(SamePosition(v[4], v[1]));
    EXPECT_TRUE(SamePosition(v[9], v[6]));
    EXPECT_TRUE(SamePosition(v[16], v[10]));
    EXPECT_TRUE(SamePosition(v[17], v[11]));
    EXPECT_EQ(v[4].u, 1);
    EXPECT_FLOAT_EQ(v[1].v, 0.75f);
    EXPECT_FLOAT_EQ(v[6].v, 0.25f);
    EXPECT_EQ(v[10].normal.x, 1);  // the side faces out
    EXPECT_EQ(std::vector<uint16_t>(idx.Ptr(), idx.Ptr() + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // The second cap winds the opposite way to the first, since the two face in opposite
    // directions.
    EXPECT_EQ(std::vector<uint16_t>(idx.Ptr() + 9, idx.Ptr() + 12), (std::vector<uint16_t>{5, 7, 6}));
    EXPECT_EQ(std::vector<uint16_t>(idx.Ptr() + 18, idx.Ptr() + 24), (std::vector<uint16_t>{10, 11, 12, 12, 11, 13}));
    v.Free();
    idx.Free();
}

TEST(GrShape, ASphereLiesOnItsRadiusClosesItsSeamAndFacesOut) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    const MathVec3 c = {10, -20, 30};
    IGrShape::BuildSphere(c, 5, 3, &v, &idx);
    // Three stacks give 4 rings of 2 * 3 + 1 = 7 vertices, the seventh closing the seam. The 3
    // bands of 6 quads take 3 * 6 * 6 = 108 indices.
    ASSERT_EQ(v.Count(), 4u * 7);
    ASSERT_EQ(idx.Count(), 12u * 9);
    for (uint32_t i = 0; i < v.Count(); ++i) {
        const MathVec3& p = v[i].position;
        EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y, p.z - c.z), 5.0f, 1e-4f) << i;
    }
    EXPECT_EQ(v[0].position.z, 35.0f);   // the top pole
    EXPECT_EQ(v[27].position.z, 25.0f);  // the bottom one
    for (uint32_t ring = 0; ring < 4; ++ring) EXPECT_TRUE(SamePosition(v[ring * 7 + 6], v[ring * 7])) << ring;
    uint32_t faces = 0;
    for (uint32_t t = 0; t + 2 < idx.Count(); t += 3) {
        const MathVec3 &a = v[idx[t]].position, &b = v[idx[t + 1]].position, &d = v[idx[t + 2]].position;
        float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
        float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        if (std::hypot(nx, ny, nz) < 1e-3f) continue;  // the poles' fans repeat their apex
        // Dots the face normal with three times the offset of the triangle's middle from the
        // sphere's centre. Only the sign matters, so neither is normalised; a positive value means
        // the winding faces out.
        float out = nx * (a.x + b.x + d.x - 3 * c.x) + ny * (a.y + b.y + d.y - 3 * c.y) + nz * (a.z + b.z + d.z - 3 * c.z);
        EXPECT_GT(out, 0) << t;
        ++faces;
    }
    // Of the 36 triangles, 6 collapse at each pole and are skipped. That leaves 12 in the middle
    // band and 6 around each pole, 24 in all.
    EXPECT_EQ(faces, 2u * 6 * 2);  // two bands of quads, the pole bands of triangles
    v.Free();
    idx.Free();
}

TEST(GrShape, QuadsSpanTheirTextureModes) {
    Array<GrShapeVertex> v;
    Array<uint16_t> idx;
    IGrShape::BuildQuad({-1, 1, 1, -1}, 0.5f, 0, &v, &idx);
    ASSERT_EQ(v.Count(), 4u);
    EXPECT_EQ(Indices(idx), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(v[0].u, -1);
    EXPECT_EQ(v[3].v, 1);
    EXPECT_EQ(v[1].position.y, -1);  // (left, bottom)
    // In mode 1 the texture runs from v = 1 at the first vertex to (1, 0) at the opposite corner.
    IGrShape::BuildQuad({0, 0, 1, 1}, 0, 1, &v, &idx);
    EXPECT_EQ(v[0].v, 1);
    EXPECT_EQ(v[3].u, 1);
    EXPECT_EQ(v[3].v, 0);
    v.Free();
    idx.Free();
}

TEST(GrShape, GeosetsOfShapesOwnCopies) {
    BeInteractive();
    MathVec3 lo = {0, 0, 0}, hi = {1, 1, 1};
    HGrGeoset box = GrGeosetCreateBox(&lo, &hi);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(box)), 48u);
    EXPECT_EQ(IGrGeosetFromHandle(box)->m_data->m_vertexFvf, GR_SHAPE_FVF);
    const float z[2] = {0, 1};
    HGrGeoset cylinder = GrGeosetCreateCylinder(0, 0, 1, z, 5);
    // The cylinder layout at five segments: two caps of 5 + 2 vertices and a side of 2 * (5 + 1),
    // so 14 + 12 = 26.
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(cylinder)), 26u);
    MathRect r = {0, 0, 1, 1};
    HGrGeoset quad = GrGeosetCreateQuad(&r, 0, 1);
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(quad)), 4u);
    for (HGrGeoset g : {box, cylinder, quad}) HandleClose(HandleOf(g));
}

}  // namespace
