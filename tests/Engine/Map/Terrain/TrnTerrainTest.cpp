/*
 * Checks terrain creation, chunk records, vertex light, coordinate conversion and surface normals.
 * Tests that need a terrain create one, write heights straight into its map where the flat default
 * will not do, query it and destroy it themselves. World y grows to the north while rows count
 * south from the top edge, so row r lies at y = 6144 - 96 r on the usual terrain. Heights grow
 * downwards, so a more negative value is higher ground and a normal facing the sky has a negative
 * z.
 */
#include "Engine/Map/Terrain/TrnTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float PI_2 = 1.5707964f;

// A flat terrain of 64 x 64 cells with its north-west corner at (0, 6144).
TrnTerrain* Terrain64() {
    // The caller owns the result and must pass it to TrnDestroy.
    const MathRect rect = {0.0f, 0.0f, 6144.0f, 6144.0f};
    return TrnCreate(&rect, 0);
}

// Heights of every vertex, the closing row and column included.
template <typename F>
void SetHeights(TrnTerrain* t, F height) {
    // The bounds are inclusive because 64 cells have 65 vertices along a side. Only heights are
    // written; the light bytes stay as they were until TrnIntensityUpdateRect runs.
    for (uint32_t y = 0; y <= t->dims[1]; ++y)
        for (uint32_t x = 0; x <= t->dims[0]; ++x) t->mapMgr.heights.At(x, y) = height(x, y);
}

// The expected vector may have any length but zero, so callers can pass plain slopes such as (a,
// b, -1). The normal under test is not rescaled, so it has to be of unit length.
void ExpectNormal(const MathVec3& n, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(n.x, x / length, 0.005f);
    EXPECT_NEAR(n.y, y / length, 0.005f);
    EXPECT_NEAR(n.z, z / length, 0.005f);
}

// --- Creation ----------------------------------------------------------------------------

TEST(TrnTerrain, AdjustsDimsToWholeChunks) {
    struct Case {
        float w, h;
        bool ok;
        uint32_t dx, dy;
    };
    // Cell counts round up to multiples of 32: 97 cells become 128 and 1 becomes 32. A rectangle
    // without size gets 64 x 64, and 4096 cells is the largest side accepted.
    const Case cases[] = {
        {0, 0, true, 64, 64},
        {97 * 96, 96, true, 128, 32},
        {4096 * 96, 96, true, 4096, 32},
        {4097 * 96, 96, false, 0, 0},
        {96, 1e30f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const MathRect rect = {100.0f, -50.0f, 100.0f + c.w, -50.0f + c.h};
        uint32_t dims[2] = {};
        MathRect out = {};
        ASSERT_EQ(TrnAdjustDims(&rect, dims, &out), c.ok);
        if (!c.ok) {
            EXPECT_EQ(TrnCreate(&rect, 0), nullptr);
            continue;
        }
        EXPECT_EQ(dims[0], c.dx);
        EXPECT_EQ(dims[1], c.dy);
        // Anchored at the north-west corner.
        EXPECT_EQ(out.x0, 100.0f);
        EXPECT_EQ(out.y1, rect.y1);
        EXPECT_EQ(out.x1, 100.0f + 96.0f * (float)c.dx);
        // Growth goes east and south only. For 97 cells the east edge moves to 100 + 96 * 128 =
        // 12388, while x0 and y1 stay where they were.
        EXPECT_EQ(out.y0, rect.y1 - 96.0f * (float)c.dy);
    }
}

TEST(TrnTerrain, CreatedTerrainHasTheDefaults) {
    TrnTerrain* t = Terrain64();
    ASSERT_NE(t, nullptr);
    CTrnMapMgr& mgr = t->mapMgr;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(mgr.heights.At(x, y), -100.0f);
            ASSERT_EQ(mgr.tiles.At(x, y), 0);
            ASSERT_EQ(mgr.intensity.At(x, y), 255);  // 0.55 + 0.7 sin 40 degrees, clamped to 1
        }
    EXPECT_EQ(mgr.heights.At(64, 10), 0.0f);  // the closing column keeps its zeros
    EXPECT_EQ(mgr.GetTileCount(), 1u);
    EXPECT_EQ(t->chunkMgr.m_gridDims[0], 2u);
    EXPECT_EQ(t->tex.files.Count(), 0u);
    uint8_t shadow[TRN_SHADOW_IMAGE_BYTES];
    ASSERT_TRUE(TrnShadowDecode(&mgr, 1, 1, shadow));
    // Chunk (1, 1) of the 2 x 2 grid is record 1 * 2 + 1 = 3. Its 544 bytes are the code of an
    // empty shadow map.
    EXPECT_EQ(mgr.shadowRecords[3].size, 544u);
    TrnDestroy(t);

    const MathRect rect = {0.0f, 0.0f, 3072.0f, 3072.0f};
    t = TrnCreate(&rect, TRN_FLAG_MATERIAL_VARIANT);
    EXPECT_EQ(t->tex.mode, 1u);
    TrnDestroy(t);
}

TEST(TrnTerrain, ReleasedChunkRecordsAreReused) {
    TrnTerrain* t = Terrain64();
    TrnChunkMgr& mgr = t->chunkMgr;
    const uint32_t a[2] = {0, 1}, b[2] = {1, 0};
    TrnChunk* chunk = TrnChunkGetOrCreate(&mgr, a);
    EXPECT_EQ(TrnChunkGetOrCreate(&mgr, a), chunk);
    TrnChunkSetCoord(chunk, a, &t->rect);
    EXPECT_EQ(chunk->origin.x, 0.0f);
    // Chunk row 1 starts one chunk south of the top edge: 6144 - 3072 = 3072.
    EXPECT_EQ(chunk->origin.y, 3072.0f);
    EXPECT_EQ(chunk->flags, CHUNK_FLAGS_AFTER_RESET);
    uint16_t* peak = chunk->m_peakField;
    // Marks the record as used, so that the flag would show after reuse if the reset missed it.
    chunk->flags |= CHUNK_FLAG_BUILT;
    TrnChunkRelease(&mgr, a);
    EXPECT_EQ(TrnChunkMgrGet(&mgr, a), nullptr);
    TrnChunk* again = TrnChunkGetOrCreate(&mgr, b);
    // The released record comes back for another coordinate and keeps its field memory, while its
    // flags and texture level start afresh.
    EXPECT_EQ(again, chunk);
    EXPECT_EQ(again->m_peakField, peak);
    // The error bytes follow the peaks at byte 682, which leaves room for 341 peaks of two bytes
    // each.
    EXPECT_EQ(again->m_errorField, (uint8_t*)peak + 682);
    EXPECT_EQ(again->flags, CHUNK_FLAGS_AFTER_RESET);
    EXPECT_EQ(again->texLevel, -1);
    // A second chunk while the list is empty is a new record; both are freed with the terrain.
    EXPECT_NE(TrnChunkGetOrCreate(&mgr, a), again);
    // Leaves one record released and one in the grid, so destruction has to free both kinds.
    TrnChunkRelease(&mgr, b);
    TrnDestroy(t);
}

TEST(TrnTerrainDeathTest, ChunkCoordinatesAndReleasesAreChecked) {
    TrnTerrain* t = Terrain64();
    // The grid is 2 x 2, so x = 2 is the first column outside it. Chunk (1, 1) is valid but was
    // not created, so there is nothing to release.
    const uint32_t outside[2] = {2, 0}, empty[2] = {1, 1};
    EXPECT_DEATH(TrnChunkGetOrCreate(&t->chunkMgr, outside), "coord.x < m_gridDims.x");
    EXPECT_DEATH(TrnChunkRelease(&t->chunkMgr, empty), "chunk");
    TrnDestroy(t);
}

TEST(TrnTerrain, QuadIndicesMakeTwoTrianglesAQuad) {
    std::vector<uint16_t> table(TRN_QUADS * 6);
    TrnQuadIndexFill(table.data());
    // Quad 1023 owns vertices 1023 * 4 = 4092 to 4095. Its two triangles share the edge between
    // 4093 and 4094.
    const uint16_t last[6] = {4092, 4093, 4094, 4094, 4093, 4095};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table[1023 * 6 + i], last[i]);
}

// --- Light ---------------------------------------------------------------------------------

TEST(TrnIntensity, FlatGroundFollowsTheSunsElevation) {
    const uint32_t dims[2] = {4, 3};
    std::vector<float> heights(12, -100.0f);
    std::vector<uint8_t> light(12);
    struct Case {
        float e;
        uint8_t want;
    };
    const float s = std::sin(0.5f);
    // Flat ground gets 255 * (1 - (1 - sin e)^4). For e = 0.5 the sine is 0.479, the fourth power
    // of 0.521 is 0.073, and the byte comes to 236.
    const Case cases[] = {{PI_2, 255},
                          {0.0f, 0},
                          {0.5f, (uint8_t)std::lround(255.0f * (1.0f - std::pow(1.0f - s, 4.0f)))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        // The vector points the way the light travels: east by the cosine and down, along positive
        // z, by the sine.
        TrnIntensityMap(dims, {std::cos(c.e), 0.0f, std::sin(c.e)}, heights.data(), light.data());
        for (uint8_t b : light) EXPECT_NEAR(b, c.want, 1);
    }
}

TEST(TrnIntensity, EdgeVerticesUseTheirOwnHeight) {
    // Row-major 3 x 3 against 4 x 3 with the west column repeated: vertex (0, 1) of the first
    // sees the same stencil as vertex (1, 1) of the second.
    const float rows[3][3] = {{-10, -60, -200}, {-40, -90, -300}, {0, -20, -50}};
    std::vector<float> narrow, wide;
    for (auto& row : rows) {
        narrow.insert(narrow.end(), row, row + 3);
        wide.push_back(row[0]);
        wide.insert(wide.end(), row, row + 3);
    }
    // The low sun shines along x, so the height of the western neighbour matters, and that is the
    // neighbour an edge vertex lacks.
    const MathVec3 light = {std::cos(0.2f), 0.0f, std::sin(0.2f)};
    const uint32_t d3[2] = {3, 3}, d4[2] = {4, 3};
    std::vector<uint8_t> a(9), b(12);
    TrnIntensityMap(d3, light, narrow.data(), a.data());
    TrnIntensityMap(d4, light, wide.data(), b.data());
    // Index 3 is vertex (0, 1) at width 3 and index 5 is vertex (1, 1) at width 4. The check after
    // it makes sure that the light varies at all, or the match would prove nothing.
    EXPECT_EQ(a[3], b[5]);
    EXPECT_NE(a[3], a[4]);
}

TEST(TrnIntensity, RectangleUpdatesMatchTheWholeMap) {
    TrnTerrain* t = Terrain64();
    SetHeights(t, [](uint32_t x, uint32_t y) { return -100.0f - 37.0f * (float)((x * 7 + y * 3) % 11); });
    // A rectangle one column short of the east edge treats that column as the edge.
    TrnIntensityUpdateRect(t, {0, 0, 64, 65});
    // Column 64 is left out of this copy, so the whole-map call cannot see it either. A match
    // shows that the update did not read heights beyond its rectangle.
    std::vector<float> heights;
    for (uint32_t y = 0; y < 65; ++y)
        for (uint32_t x = 0; x < 64; ++x) heights.push_back(t->mapMgr.heights.At(x, y));
    std::vector<uint8_t> want(heights.size());
    const uint32_t dims[2] = {64, 65};
    TrnIntensityMap(dims, {t->tex.elevationCos, 0.0f, t->tex.elevationSin}, heights.data(), want.data());
    for (uint32_t y = 0; y < 65; ++y)
        for (uint32_t x = 0; x < 64; ++x) ASSERT_EQ(t->mapMgr.intensity.At(x, y), want[y * 64 + x]) << x << "," << y;

    // One vertex changes one byte.
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x) t->mapMgr.intensity.At(x, y) = 7;
    // The end coordinates are exclusive, so this covers vertex (5, 5) alone. The 7s written before
    // it are a marker that gives away any other byte the update touches.
    TrnIntensityUpdateRect(t, {5, 5, 6, 6});
    uint32_t changed = 0;
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x) changed += t->mapMgr.intensity.At(x, y) != 7;
    EXPECT_EQ(changed, 1u);
    EXPECT_NE(t->mapMgr.intensity.At(5, 5), 7);
    TrnDestroy(t);
}

TEST(TrnIntensity, BuildWritesTileOrder) {
    const uint32_t dims[2] = {64, 32};
    std::vector<float> tiled(64 * 32, -100.0f);
    // A tile holds 32 x 32 = 1024 values and tile 1 starts at column 32, so its column 3 is column
    // 35 of the map. In the row-major copy below the same peak sits at 5 * 64 + 35.
    tiled[1024 + 5 * 32 + 3] = -900.0f;  // tile 1, row 5, column 3: vertex (35, 5)
    Array<uint8_t> out;
    const MathVec3 light = {std::cos(0.7f), 0.0f, std::sin(0.7f)};
    TrnIntensityBuild(dims, light, tiled.data(), &out);
    ASSERT_EQ(out.Count(), 2048u);
    std::vector<float> rows(64 * 32, -100.0f);
    rows[5 * 64 + 35] = -900.0f;
    std::vector<uint8_t> want(64 * 32);
    TrnIntensityMap(dims, light, rows.data(), want.data());
    // The peak's eastern and northern neighbours are compared, each at its tiled index against its
    // row-major one. The last check proves that the peak changed the light there.
    EXPECT_EQ(out[1024 + 5 * 32 + 4], want[5 * 64 + 36]);
    EXPECT_EQ(out[1024 + 4 * 32 + 3], want[4 * 64 + 35]);
    EXPECT_NE(out[1024 + 4 * 32 + 3], out[0]);
    out.Free();
}

// --- Coordinates ---------------------------------------------------------------------------

TEST(TrnQuery, ElementSizes) {
    MathVec2 size;
    TrnQueryElementSize(&size, TRN_ELEMENT_CHUNK);
    EXPECT_EQ(size.x, 3072.0f);
    TrnQueryElementSize(&size, TRN_ELEMENT_CELL);
    EXPECT_EQ(size.y, 96.0f);
    EXPECT_DEATH(TrnQueryElementSize(&size, MAP_ELEMENTS), "No valid case for switch variable 'element'");
}

TEST(TrnQuery, WorldRectanglesToVertexRectangles) {
    TrnTerrain* t = Terrain64();
    struct Case {
        const char* name;
        MathRect world;
        uint32_t alignment;
        TrnSampleRect want;
        uint32_t centre[2], counts[2];
    };
    const float top = 6144.0f;
    // The block is the centre vertex plus and minus 2 in the cases with a count of 5. Clipped
    // east, 63 + 2 = 65 gives an exclusive end of 66, cut to 65. Alignment to 4 widens 5..10 to
    // 4..12; at the edge the end would reach 68 and is held to 64. With zero size, column 6.5 goes
    // to 7 and row 0.5 to 0, so both ties go towards larger world coordinates.
    const Case cases[] = {
        {"snapped, size kept", {472, top - 968, 872, top - 568}, 1, {5, 6, 10, 11}, {7, 8}, {5, 5}},
        {"aligned to 4", {472, top - 968, 872, top - 568}, 4, {4, 4, 12, 12}, {7, 8}, {5, 5}},
        {"zero size between vertices", {624, top - 48, 624, top - 48}, 1, {7, 0, 8, 1}, {7, 0}, {1, 1}},
        {"clipped east, counts unclipped", {5898, 3000, 6198, 3300}, 1, {61, 29, 65, 34}, {63, 31}, {5, 5}},
        {"aligned past the edge is limited", {5898, 3000, 6198, 3300}, 4, {60, 28, 64, 36}, {63, 31}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrnSampleRect got;
        uint32_t centre[2], counts[2];
        EXPECT_EQ(TrnQueryWorldToVertexRect(t, c.world, c.alignment, &got, centre, counts), 1u);
        EXPECT_EQ(got.x0, c.want.x0);
        EXPECT_EQ(got.y0, c.want.y0);
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
        EXPECT_EQ(centre[0], c.centre[0]);
        EXPECT_EQ(centre[1], c.centre[1]);
        EXPECT_EQ(counts[0], c.counts[0]);
        EXPECT_EQ(counts[1], c.counts[1]);
    }
    TrnSampleRect got;
    // A rectangle wholly west of the terrain yields 0. Centre and counts are optional and may be
    // null.
    EXPECT_EQ(TrnQueryWorldToVertexRect(t, {-900, 0, -500, 100}, 1, &got, nullptr, nullptr), 0u);
    // The alignment must be a power of two, with a single bit set; 3 has two.
    EXPECT_DEATH(TrnQueryWorldToVertexRect(t, {0, 0, 1, 1}, 3, &got, nullptr, nullptr), "MathBitCount");
    TrnQueryVertexRect(&got, t);
    EXPECT_EQ(got.x1, 65u);
    TrnDestroy(t);
}

TEST(TrnQuery, PointsToNearestVertices) {
    TrnTerrain* t = Terrain64();
    struct Case {
        float x, y;
        bool ok;
        uint32_t col, row;
    };
    // A vertex answers for less than 48 units beyond the outer edge, so -47 finds column 0 and -48
    // fails. Inside, (150, 5900) lies at column 1.56 and row 2.54, which gives (2, 3).
    const Case cases[] = {
        {-47, 6144, true, 0, 0},   {-48, 6144, false, 0, 0},        {100, 6144 + 47.5f, true, 1, 0},
        {6144 + 47, 0, true, 64, 64}, {6144 + 48, 0, false, 0, 0}, {150, 5900, true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // No vertex has index 99, so a result that was not written cannot pass for a right one.
        uint32_t v[2] = {99, 99};
        ASSERT_EQ(TrnQueryPointToVertex(t, {c.x, c.y}, v), c.ok ? 1u : 0u);
        if (!c.ok) continue;
        EXPECT_EQ(v[0], c.col);
        EXPECT_EQ(v[1], c.row);
    }
    TrnDestroy(t);
}

TEST(TrnQuery, NothingIsDarkWithoutLightMaps) {
    TrnTerrain* t = Terrain64();
    const uint32_t c[2] = {0, 0};
    // With only chunk (0, 0) present, the points reach a chunk without a light map, chunks that do
    // not exist, the outer edges and a place off the terrain.
    TrnChunkGetOrCreate(&t->chunkMgr, c);
    for (const MathVec2& p : {MathVec2{10, 6000}, MathVec2{6144, 100}, MathVec2{100, 0}, MathVec2{-1, 10}, MathVec2{10, 6144}})
        EXPECT_EQ(TrnQueryPointIsDark(t, p), 0u);
    TrnToggleDebugModel(t);
    EXPECT_EQ(t->debug, 1u);
    TrnToggleDebugModel(t);
    EXPECT_EQ(t->debug, 0u);
    TrnDestroy(t);
}

// --- Normals -------------------------------------------------------------------------------

TEST(TrnNormal, FlatGroundFacesTheSky) {
    TrnTerrain* t = Terrain64();
    MathVec3 n;
    TrnQueryNormalAtPoint(t, {1000, 1000}, &n);
    ExpectNormal(n, 0, 0, -1);
    TrnQueryNormalInCircle(t, {1000, 1000, 500}, &n);
    ExpectNormal(n, 0, 0, -1);
    TrnDestroy(t);
}

TEST(TrnNormal, PlanesGiveTheirNormalEverywhere) {
    TrnTerrain* t = Terrain64();
    const float a = 0.25f, b = -0.5f;
    // In world terms this is z = a x + b y - 50, whose upward normal is (a, b, -1) before scaling.
    SetHeights(t, [&](uint32_t x, uint32_t y) { return a * 96.0f * (float)x + b * (6144.0f - 96.0f * (float)y) - 50.0f; });
    // The second point lies beside the corner where four chunks meet, and the circle around the
    // third reaches past the north-west corner of the map.
    for (const MathVec2& p : {MathVec2{1000, 1000}, MathVec2{3071.5f, 3072.5f}, MathVec2{50, 6100}}) {
        MathVec3 n;
        TrnQueryNormalAtPoint(t, p, &n);
        ExpectNormal(n, a, b, -1);
        TrnQueryNormalInCircle(t, {p.x, p.y, 400}, &n);
        ExpectNormal(n, a, b, -1);
    }
    TrnDestroy(t);
}

TEST(TrnNormal, TheDiagonalBelongsToTheNorthWestTriangle) {
    TrnTerrain* t = Terrain64();
    SetHeights(t, [](uint32_t, uint32_t) { return 0.0f; });
    // The south-east triangle now climbs 96 units over one cell to the east and to the south,
    // hence (-1, 1, -1). The north-west triangle does not touch this corner and stays flat.
    t->mapMgr.heights.At(11, 11) = -96.0f;  // the south-east corner of cell (10, 10) raised
    const float west = 960.0f, north = 6144.0f - 960.0f;
    MathVec3 n;
    TrnQueryNormalAtPoint(t, {west + 30, north - 30}, &n);
    ExpectNormal(n, 0, 0, -1);
    TrnQueryNormalAtPoint(t, {west + 31, north - 30}, &n);
    ExpectNormal(n, -1, 1, -1);
    TrnDestroy(t);
}

TEST(TrnNormal, RadiusBelowOneCellTakesThePoint) {
    TrnTerrain* t = Terrain64();
    t->mapMgr.heights.At(10, 10) = -150.0f;
    // The point lies 0.4 cells east and 0.3 south of the raised vertex, in the north-west triangle
    // that this vertex tilts.
    const MathVec2 p = {10.4f * 96.0f, 6144.0f - 10.3f * 96.0f};
    MathVec3 point, small, wide;
    TrnQueryNormalAtPoint(t, p, &point);
    TrnQueryNormalInCircle(t, {p.x, p.y, 95.9f}, &small);
    TrnQueryNormalInCircle(t, {p.x, p.y, 96.0f}, &wide);
    // Just under one cell of 96 units the radius is ignored, so the results agree exactly. At 96
    // the surrounding vertices are averaged and the normal shifts.
    EXPECT_EQ(small.x, point.x);
    EXPECT_EQ(small.y, point.y);
    EXPECT_GT(std::fabs(wide.x - point.x) + std::fabs(wide.y - point.y), 0.01f);
    TrnDestroy(t);
}

TEST(TrnNormal, NoWeightedVertexGivesTheFlatNormal) {
    // A circle outside the north-west corner whose square reaches vertex (1, 1) but whose
    // disc does not: nothing weighs in, on sloped ground too.
    TrnTerrain* t = Terrain64();
    SetHeights(t, [](uint32_t x, uint32_t) { return 40.0f * (float)x; });
    MathVec3 n;
    // Vertex (1, 1) lies 196 units away on both axes, about 277 in all, against a radius of 200.
    TrnQueryNormalInCircle(t, {-100.0f, 6244.0f, 200.0f}, &n);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, -1.0f);
    // A circle wholly off the terrain reads the nearest cell instead of failing.
    TrnQueryNormalInCircle(t, {-5000.0f, 100.0f, 300.0f}, &n);
    // Only the sign is checked, as the nearest cell decides the slope.
    EXPECT_LT(n.z, 0.0f);
    EXPECT_DEATH(TrnQueryNormalInCircle(t, {0, 0, -1}, &n), "circle.radius >= 0");
    TrnDestroy(t);
}

}  // namespace
