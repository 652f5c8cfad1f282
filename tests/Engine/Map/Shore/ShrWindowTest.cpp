// The shore window on a stand-in device: which cells it keeps as the camera moves, the two
// wave layers, the water level's lift, the light's colour and the visible cells' models.
#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Shore/ShrFrame.h"
#include "support/fakes/FakeDdi.h"

namespace {

constexpr float CELL = 3072.0f;

class ShrWindow : public ::testing::Test {
protected:
    void SetUp() override {
        static bool s_interactive = false;
        if (!s_interactive) PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        s_interactive = true;
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
    }
    void TearDown() override {
        if (m_shore) ShrFree(m_shore);
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }
    // A map of side x side cells from (0, 0) with a short chain in every cell listed.
    void MakeShore(int32_t side, const std::vector<std::pair<int32_t, int32_t>>& cells, float rate = 0.5f) {
        MapParams params{{0, 0, side * CELL, side * CELL}, 0, {0, 0, 0, 0}};
        m_shore = ShrCreate(&params);
        for (auto [x, y] : cells) {
            const MathVec2 points[] = {{x * CELL + 100, y * CELL + 100}, {x * CELL + 400, y * CELL + 160}};
            ShrChain* chain = ShrChainCreate(2, points, 0, 0, 1, rate);
            ShrChainSetTexture(chain, u"surf");
            chain->textureDims = {112, 112};
            ShrAddChain(m_shore, chain);
        }
    }
    void EyeAt(float x, float y, float dt = 0.0f, float water = 10.0f) {
        ShrUpdate(m_shore, dt, water, {x, y, -500});
    }
    ShrCell* Cell(int32_t x, int32_t y) { return ShrGridCell(&m_shore->renderer, x, y); }
    ShrCellRect Active() const { return m_shore->renderer.active; }

    HGrDevice m_device = nullptr;
    ShrShore* m_shore = nullptr;
};

bool Same(const ShrCellRect& a, const ShrCellRect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

TEST_F(ShrWindow, ASmallMapKeepsItsWholeAreaInOneWindow) {
    MakeShore(2, {{0, 0}, {1, 1}});
    EyeAt(100, 100);
    EXPECT_TRUE(Same(Active(), {0, 0, 2, 2}));
    HGrModel kept = Cell(1, 1)->model;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Cell(0, 1)->model, nullptr);
    EyeAt(2 * CELL + 5000, 2 * CELL - 1);  // clamped to the map
    EXPECT_TRUE(Same(Active(), {0, 0, 2, 2}));
    EXPECT_EQ(Cell(1, 1)->model, kept);
}

TEST_F(ShrWindow, MovesKeepWhatStaysAndRebuildWhatEnters) {
    MakeShore(40, {{10, 10}, {15, 10}, {16, 10}, {35, 35}});
    EyeAt(10.5f * CELL, 10.5f * CELL);
    EXPECT_TRUE(Same(Active(), {5, 5, 15, 15}));
    HGrModel first = Cell(10, 10)->model;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Cell(10, 10)->second, nullptr);
    // Within the same cell only the eye changes.
    EyeAt(10.9f * CELL, 10.1f * CELL);
    EXPECT_EQ(Cell(10, 10)->model, first);
    EXPECT_FLOAT_EQ(m_shore->renderer.eye.x, 10.9f * CELL);
    // One cell east: column 15 enters, the rest is kept where it was.
    EyeAt(11.5f * CELL, 10.5f * CELL);
    EXPECT_TRUE(Same(Active(), {6, 5, 16, 15}));
    EXPECT_EQ(Cell(10, 10)->model, first);
    EXPECT_NE(Cell(15, 10)->model, nullptr);
    // Twenty cells on, nothing overlaps: everything goes and the new window is built whole.
    EyeAt(35.5f * CELL, 35.5f * CELL);
    EXPECT_TRUE(Same(Active(), {30, 30, 40, 40}));
    EXPECT_EQ(m_shore->renderer.originX, 30);
    EXPECT_NE(Cell(35, 35)->model, nullptr);
    uint32_t built = 0;
    for (const ShrCell& cell : m_shore->renderer.grid) built += cell.model != nullptr;
    EXPECT_EQ(built, 1u);
}

TEST_F(ShrWindow, WavesRunHalfAPeriodApartAndTheWaterLiftsTheStrips) {
    float alpha = 0, offset = 0;
    ShrWaveShape(0.5f, &alpha, &offset);
    EXPECT_NEAR(alpha, 0.9f, 1e-6f);
    EXPECT_NEAR(offset, 0.0625f, 1e-6f);
    ShrWaveShape(0.0f, &alpha, &offset);
    EXPECT_NEAR(alpha, 0.5f, 1e-6f);
    EXPECT_NEAR(offset, 0.0625f - 1.0625f, 1e-6f);

    MakeShore(2, {{0, 0}}, 0.0f);  // rate 0: both layers hold phase 0.5
    EyeAt(100, 100, 0.25f, -20.0f);
    GrModel* first = IGrModelFromHandle(Cell(0, 0)->model);
    GrModel* second = IGrModelFromHandle(Cell(0, 0)->second);
    EXPECT_EQ(Cell(0, 0)->waveRates, std::vector<float>{0.0f});
    EXPECT_EQ(first->m_submodel[0].color, 0xE5FFFFFFu);  // floor(0.9 x 255) = 229
    uint32_t count = 0;
    const GrMatrix* matrices = nullptr;
    IGrModelGetTextureMatrices(first, &count, &matrices);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(matrices[0].m[0][3], 0.0f);
    EXPECT_NEAR(matrices[0].m[1][3], 0.0625f, 1e-6f);
    IGrModelGetTextureMatrices(second, &count, &matrices);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(matrices[0].m[0][3], -0.65f);
    GrMatrix* world = nullptr;
    IGrModelGetSubmodelTransforms(first, 0, &count, &world);
    ASSERT_GE(count, 1u);
    EXPECT_FLOAT_EQ(world[0].m[2][3], -20.0f);
    // Water above 0 leaves the strips at their altitude.
    EyeAt(100, 100, 0.25f, 15.0f);
    IGrModelGetSubmodelTransforms(first, 0, &count, &world);
    EXPECT_FLOAT_EQ(world[0].m[2][3], 0.0f);
}

TEST_F(ShrWindow, LightFromBelowClampsEachChannelToZero) {
    MakeShore(2, {});
    struct Case {
        const char* what;
        float z;
        uint32_t light, ambient;
        uint8_t want[3];
    } cases[] = {
        {"straight above, full", 1.0f, 0x00FFFFFF, 0x00404040, {255, 255, 255}},
        {"half way up", 0.5f, 0x00FFFFFF, 0x00000000, {127, 127, 127}},
        {"below the ground", -1.0f, 0x00FF8000, 0x001020FF, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        ShrSetLighting(m_shore, {0, 0, c.z}, c.light, 1.0f, c.ambient, 1.0f);
        const uint8_t* got = m_shore->renderer.waveColour;
        EXPECT_EQ(got[0], c.want[0]) << c.what;
        EXPECT_EQ(got[1], c.want[1]) << c.what;
        EXPECT_EQ(got[2], c.want[2]) << c.what;
    }
}

TEST_F(ShrWindow, OnlyCellsTheVisibilityShowsAreDrawnBothLayersEach) {
    MakeShore(2, {{0, 0}, {1, 0}});
    EyeAt(100, 6000);  // block (0, 0) at the top left
    uint32_t vis[25] = {};
    // Rows count from the map's top: cell (x, y) sits at row (1 - y) + 12, column x + 12.
    vis[13] = 1u << 12;  // cell (0, 0)
    Array<HGrModel> models;
    ShrGetModels(m_shore, vis, &models);
    ASSERT_EQ(models.Count(), 2u);
    EXPECT_EQ(models[0], Cell(0, 0)->model);
    EXPECT_EQ(models[1], Cell(0, 0)->second);
    vis[13] |= 1u << 13;
    models.SetCount(0);
    ShrGetModels(m_shore, vis, &models);
    EXPECT_EQ(models.Count(), 4u);
}

}  // namespace
