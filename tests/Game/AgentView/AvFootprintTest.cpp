// Footprints: the quad's cut along the terrain's triangles, the footstep rules, and the
// cells' vertex budget and least-recently-used limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "AvFootprintPrograms.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/Gles3/GlTranslate.h"
#include "Game/AgentView/AvFootprintMaterial.h"
#include "Game/AgentView/AvFootprint.h"
#include "Game/AgentView/AvFootprintCut.h"
#include "Game/AgentView/AvFootprintTestHooks.h"
#include "Game/AgentView/AvTestWorld.h"
#include "support/LogCapture.h"

namespace {

using namespace IAvFootprint;

class AvFootprintTest : public CAvTest {
protected:
    // Ground rising along x, so that a vertex off its place shows.
    static float Slope(const MapPoint& p) { return 0.25f * p.x - 3.0f; }

    void SetUp() override {
        CAvTest::SetUp();
        FakeMapSetAltitude(Slope);
    }

    // Builds one footprint with heading +x on flat ground (normal straight up).
    void BuildAt(float x, float y, float size, uint32_t kind = 0, uint32_t column = 0) {
        Scratch& scratch = GetScratch();
        scratch.vertices.SetCount(0);
        scratch.indices.SetCount(0);
        const float p[3] = {x, y, 0}, f[3] = {1, 0, 0}, n[3] = {0, 0, -1};
        Build(p, f, n, size, kind, column, 0, 0);
    }

    void Step(float x, float y, float size = 1, uint32_t plane = 0) {
        const float foot[3] = {x, y, 0}, heading[2] = {1, 0};
        AvFootprintAdd(MapPoint{x, y, plane, 0}, foot, heading, size, 0);
    }

    static AvFootprintCellInfo Cell(int32_t x, int32_t y) {
        AvFootprintCellInfo info{};
        EXPECT_TRUE(AvFootprintTestCell(x, y, &info));
        return info;
    }
};

// Within one terrain cell only the cell's diagonal cuts: away from it the quad stays whole
// (two triangles); across it the quad falls into two pieces that meet on the diagonal.
TEST_F(AvFootprintTest, OneTerrainCellIsCutOnlyByItsDiagonal) {
    BuildAt(70, 20, 1);  // x 63..77, y 16.5..23.5: below y = x
    EXPECT_EQ(GetScratch().vertices.Count(), 4u);
    EXPECT_EQ(GetScratch().indices.Count(), 6u);

    BuildAt(48, 48, 1);  // straddles y = x
    const Scratch& s = GetScratch();
    ASSERT_EQ(s.vertices.Count(), 6u);
    for (uint32_t i = 4; i < 6; ++i) {
        EXPECT_NEAR(s.vertices[i].y - s.vertices[i].x, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(s.vertices[i].z, Slope({s.vertices[i].x, s.vertices[i].y, 0, 0}) - 1.0f);
    }
    EXPECT_EQ(s.indices.Count(), 12u);  // two quadrilaterals... or a triangle and a pentagon
}

// Crossing x = 96 makes vertices exactly on the line, lying 1 above the ground there; every
// corner is set onto the ground too, and every index names a vertex of this footprint.
TEST_F(AvFootprintTest, CrossingAGridLineMakesVerticesOnItAtTheGround) {
    BuildAt(96, 30, 1);  // x 89..103
    const Scratch& s = GetScratch();
    uint32_t onLine = 0;
    for (uint32_t i = 0; i < s.vertices.Count(); ++i) {
        const Vertex& v = s.vertices[i];
        EXPECT_FLOAT_EQ(v.z, Slope({v.x, v.y, 0, 0}) - 1.0f) << i;
        if (std::fabs(v.x - 96.0f) < 1e-4f) ++onLine;
    }
    EXPECT_EQ(onLine, 2u);
    for (uint32_t i = 0; i < s.indices.Count(); ++i) EXPECT_LT(s.indices[i], s.vertices.Count());
}

// A vertex within 1e-8 of the cutting plane goes to both parts and no vertex is made for it.
TEST_F(AvFootprintTest, AVertexOnThePlaneIsShared) {
    Scratch& s = GetScratch();
    s.vertices.SetCount(0);
    for (Vertex v : {Vertex{0, 0, 0, 0, 0}, Vertex{96, 0, 0, 0, 0}, Vertex{96, 10, 0, 0, 0}, Vertex{50, 20, 0, 0, 0}})
        s.vertices.Add(v);
    const float plane[4] = {1, 0, 0, -96};  // x = 96 through two corners
    Polygon front, back;
    EXPECT_FALSE(Split({0, 1, 2, 3}, plane, &front, &back));  // nothing beyond it
    const float middle[4] = {1, 0, 0, -50};                   // through vertex 3 only
    ASSERT_TRUE(Split({0, 1, 2, 3}, middle, &front, &back));
    EXPECT_EQ(s.vertices.Count(), 5u);  // one new vertex, on the edge 0-1
    EXPECT_EQ(front, (Polygon{4, 1, 2, 3}));
    EXPECT_EQ(back, (Polygon{0, 4, 3}));
}

// The two feet are mirror images: kinds 1 and 3 run u backwards over the same column, kinds
// 0 and 1 take the atlas's right half.
TEST_F(AvFootprintTest, KindsPickTheHalfAndMirror) {
    struct Case {
        uint32_t kind, column;
        float uLeft, uRight;
    } cases[] = {{0, 0, 0.5f, 0.75f}, {1, 0, 0.75f, 0.5f}, {2, 1, 0.25f, 0.5f}, {3, 1, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        BuildAt(70, 20, 1, c.kind, c.column);
        const Scratch& s = GetScratch();
        EXPECT_FLOAT_EQ(s.vertices[0].u, c.uLeft) << c.kind;
        EXPECT_FLOAT_EQ(s.vertices[1].u, c.uRight) << c.kind;
    }
}

// Footsteps that leave nothing: too close to the last one (which then stays where it was),
// on an upper plane or a surface that takes no prints (which still moves the last one), or
// within 7 x size of the map's edge.
TEST_F(AvFootprintTest, FootstepRules) {
    FakeMapSetSurface([](const MapPoint& p) -> uint32_t { return p.x > 1000 ? 12 : 4; });
    Step(100, 100);
    ASSERT_EQ(Cell(0, 0).footprints, 1u);
    struct Case {
        float x, y;
        uint32_t plane;
        bool left;
        const char* what;
    } cases[] = {
        {101, 100, 0, false, "closer than 3"},
        {102.9f, 100, 0, false, "still closer than 3 to the first"},
        {103, 100, 0, true, "3 away"},
        {200, 100, 1, false, "upper plane"},
        {202, 100, 0, false, "closer than 3 to the dropped one on the upper plane"},
        {1200, 100, 0, false, "surface kind 12"},
        {9995, 100, 0, false, "within the map's edge margin"},
        {300, 100, 0, true, "an ordinary step"},
    };
    uint32_t expected = 1;
    for (const Case& c : cases) {
        Step(c.x, c.y, 1, c.plane);
        expected += c.left ? 1 : 0;
        EXPECT_EQ(Cell(0, 0).footprints, expected) << c.what;
    }
}

// A full cell drops just enough of its oldest footprints and writes the new one into their
// slots, in ring order; the indices follow the slots.
TEST_F(AvFootprintTest, AFullCellReusesTheOldestSlots) {
    FakeMapSetAltitude(nullptr);
    // Four-vertex footprints (whole quads in one terrain cell) until 512 vertices.
    for (uint32_t i = 0; i < 128; ++i) Step(70.0f + 96.0f * (float)(i % 30), 20.0f + 96.0f * (float)(i / 30));
    AvFootprintCellInfo full = Cell(0, 0);
    ASSERT_EQ(full.vertexCount, 512u);
    ASSERT_EQ(full.footprints, 128u);
    Step(70, 1000);
    AvFootprintCellInfo after = Cell(0, 0);
    EXPECT_EQ(after.vertexCount, 512u);
    EXPECT_EQ(after.footprints, 128u);  // one out, one in
    EXPECT_EQ(after.ring, 4u);
    EXPECT_EQ(after.freeSlots, 0u);
    EXPECT_EQ(after.indexCount, 128u * 6u);
    uint16_t* indices = GrDynasetLockIndices(after.geometry, after.indexCount);
    std::vector<uint16_t> tail(indices + after.indexCount - 6, indices + after.indexCount);
    std::vector<uint16_t> head(indices, indices + 6);
    GrDynasetUnlockIndices(after.geometry);
    EXPECT_EQ(tail, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(head, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));  // the second footprint leads now
}

// A footprint that needs more vertices than its cell could ever give up is dropped, logged.
TEST_F(AvFootprintTest, AFootprintLargerThanACellIsDropped) {
    FakeMapSetRect({-100000, -100000, 100000, 100000});
    CLogCapture log;
    Step(1500, 1500, 120);  // 1680 units long, cut into far more than 512 vertices
    EXPECT_EQ(Cell(0, 0).vertexCount, 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("does not fit"), std::string::npos);
    Step(100, 100);  // the cell still takes ordinary footprints
    EXPECT_EQ(Cell(0, 0).footprints, 1u);
}

// At most 256 cells: the 257th destroys the one least recently drawn or made; drawing a cell
// (collecting it around the camera) makes it the youngest.
TEST_F(AvFootprintTest, The257thCellEvictsTheLeastRecentlyUsed) {
    FakeMapSetRect({-100000, -100000, 100000, 100000});
    auto stepIn = [this](int32_t cx, int32_t cy) {
        Step(((float)cx + 0.5f) * AV_FOOTPRINT_CELL, ((float)cy + 0.5f) * AV_FOOTPRINT_CELL);
    };
    for (int32_t i = 0; i < 256; ++i) stepIn(i % 16, i / 16);
    EXPECT_EQ(AvFootprintTestCellCount(), 256u);
    // The camera over cell (0, 0) draws it and its neighbours (1, 0), (0, 1) and (1, 1).
    const float eye[3] = {0.5f * AV_FOOTPRINT_CELL, 0.5f * AV_FOOTPRINT_CELL, -100}, target[3] = {0, 0, 0};
    AvSetCamera(eye, target);
    Array<HGrModel> models;
    AvFootprintCollect(&models);
    EXPECT_EQ(models.Count(), 4u);
    stepIn(20, 20);
    AvFootprintCellInfo info;
    EXPECT_EQ(AvFootprintTestCellCount(), 256u);
    EXPECT_TRUE(AvFootprintTestCell(0, 0, &info));
    EXPECT_FALSE(AvFootprintTestCell(2, 0, &info));  // the oldest not drawn
    EXPECT_TRUE(AvFootprintTestCell(20, 20, &info));
}

// The agent views' collect step hands the cells around the camera to the render list's
// graphics models, apart from the views' share of model instances.
TEST_F(AvFootprintTest, TheCollectStepHandsTheCellsAroundTheCameraToTheRenderList) {
    FakeMapSetRect({-100000, -100000, 100000, 100000});
    Step(0.5f * AV_FOOTPRINT_CELL, 0.5f * AV_FOOTPRINT_CELL);
    Step(5.5f * AV_FOOTPRINT_CELL, 0.5f * AV_FOOTPRINT_CELL);
    const float eye[3] = {0.5f * AV_FOOTPRINT_CELL, 0.5f * AV_FOOTPRINT_CELL, -100}, target[3] = {0, 0, 0};
    AvSetCamera(eye, target);
    Array<HModel> models;
    Array<HGrModel> ground;
    uint32_t first = 0, count = 0;
    AvCollectModels(0.02f, &models, &first, &count, &ground);
    ASSERT_EQ(ground.Count(), 1u);
    EXPECT_EQ(ground[0], Cell(0, 0).model);
    EXPECT_EQ(count, 0u);
    AvCollectModels(0.02f, &models, &first, &count);  // without a list for them: none taken
    EXPECT_EQ(ground.Count(), 1u);
}

}  // namespace

namespace {

// The normal-mapped material is one material file with one texture, and the GL back end
// translates both programs over the 56-byte footprint vertex.
TEST(AvFootprintMaterial, IsAMaterialFileTheGlBackEndTranslates) {
    uint32_t bytes = 0;
    const auto* data = (const uint8_t*)AvFootprintMaterialData(&bytes);
    ASSERT_GT(bytes, 48u);
    EXPECT_EQ(std::string((const char*)data, 4), "AMAT");
    EXPECT_EQ(std::string((const char*)data + 8, 4), "GRMT");
    EXPECT_EQ(data[17], 1u);
    for (const auto& program : AvFootprintPrograms::FIXTURES) {
        SCOPED_TRACE(program.name);
        IGles3::GlTranslateParams params;
        params.vertexFormat = 0x135;
        std::string text;
        ASSERT_EQ(IGles3::IGlShaderTranslateText(program.tokens, program.count, params, &text), 1u);
        EXPECT_EQ(text.find("#error"), std::string::npos) << text;
    }
}

}  // namespace
