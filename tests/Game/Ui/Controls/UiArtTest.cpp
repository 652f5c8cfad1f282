/*
 * Builds a 40 by 20 quad with two texture sets and reads back its raw vertices and indices to
 * compare them exactly.
 */
#include "Game/Ui/Controls/UiArt.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "support/FrameDriverHarness.h"

// The quad of the frame geometry: its corners, winding and every texture set's extent.

TEST(UiArt, FrameGeometryCarriesEachSetFromItsOriginToItsFarCorner) {
    CFrameDriverHarness h;
    // Set 0 covers part of its texture: u runs 0.25 to 0.25 + 0.5 = 0.75, v 0.5 to 0.5 + 0.25 =
    // 0.75.
    const MathVec2 sizes[2] = {{0.5f, 0.25f}, {1.0f, 1.0f}}, origins[2] = {{0.25f, 0.5f}, {0.0f, 0.0f}};
    HGrGeoset geoset = UiArtBuildFrameGeometry({40.0f, 20.0f}, 2, sizes, origins);
    ASSERT_TRUE(geoset);
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    EXPECT_EQ(d.m_vertexFvf, GR_FVF_POSITION | GR_FVF_TEXCOORDS(2));
    ASSERT_EQ(d.m_vertexCount, 4u);
    ASSERT_EQ(d.m_indices.Count(), 6u);
    // Both triangles share the edge 1-2 and turn the same way, clockwise with y up.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(d.m_indices[i], indices[i]);
    // {x, y, z, u0, v0, u1, v1} per corner.
    const float want[4][7] = {
        {0, 20, 0, 0.25f, 0.5f, 0, 0},
        {40, 20, 0, 0.75f, 0.5f, 1, 0},
        {0, 0, 0, 0.25f, 0.75f, 0, 1},
        {40, 0, 0, 0.75f, 0.75f, 1, 1},
    };
    // Three position floats plus two uv pairs; the copy below relies on this tight packing.
    ASSERT_EQ(d.m_vertexSize, 7 * sizeof(float));
    for (uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        float got[7];
        memcpy(got, d.m_vertexBytes.Ptr() + c * d.m_vertexSize, sizeof(got));
        for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(got[k], want[c][k]) << k;
    }
    HandleClose(HandleOf(geoset));
}
