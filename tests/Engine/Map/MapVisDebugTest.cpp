// The visibility debug view over a map whose heights the test sets: the boxes of lines
// round the camera's blocks in the colours of what the rays saw, and the picture of the
// window with water, background and the dimming of hidden blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "MapWorldKit.h"
#include "support/fakes/FakeDdi.h"

using namespace MapTest;

namespace {

constexpr float SIDE = 16 * 3072.0f;  // 512 cells a side, (-side/2, -side/2) to (side/2, side/2)
constexpr uint16_t BACKGROUND = 0x5555, WATER = 0x3391;

// The grey the debug view dims hidden pixels to.
uint16_t Dim(uint16_t c) {
    const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return (uint16_t)(((4 * r + g + 2 * b) >> 4) << 11 | ((r + g + b) >> 2) << 5 | ((2 * r + g + 4 * b) >> 4));
}

bool RayBit(int32_t c, int32_t r) { return (MapVisTestRayBits(0)[r * 13 + c / 32] >> (c % 32)) & 1; }

class MapVisDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        m_map = MakeCurrentMap(SIDE);
        static GrGridSpan spans[400];
        for (GrGridSpan& s : spans) s = {-1000000, 1000000};
        MapVisTestSetSpans(spans);
    }
    void TearDown() override {
        MapSetPref(MAP_PREF_VIS_DEBUG, 0);
        MapVisReleaseDebug();
        MapVisTestSetSpans(nullptr);
        DropCurrentMap();
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }
    void Update(float waterZ) {
        uint32_t changed = 0, water = 0;
        MapVisUpdate(0.0f, 0.0f, -900.0f, waterZ, &changed, &water);
    }
    HGrDevice m_device = nullptr;
    MapData* m_map = nullptr;
};

// The camera at the map's centre stands on cell (256, 256): window origin (-128, -128), so
// its block is (192, 192) and a picture pixel is a window block.
constexpr int32_t CAMERA = 192;

TEST_F(MapVisDebugTest, BoxesRoundTheCameraTakeTheColourOfTheRays) {
    // A ridge three cells wide east of the camera hides the low ground behind it.
    SetHeights(m_map, [](uint32_t x, uint32_t) { return x >= 280 && x <= 282 ? -2500.0f : -100.0f; });
    Update(1.0e6f);
    MapVisBuildDebug();
    const std::vector<float>& seen = MapVisTestDebugLines(MAP_VIS_DEBUG_SEEN);
    const std::vector<float>& hidden = MapVisTestDebugLines(MAP_VIS_DEBUG_HIDDEN);
    const std::vector<float>& camera = MapVisTestDebugLines(MAP_VIS_DEBUG_CAMERA);
    constexpr size_t BOX = 12 * 2 * 3;  // twelve lines of two ends of x, y, z
    // Blocks 176 to 207 both ways: 32 x 32 boxes, the camera's one blue.
    uint32_t seenBlocks = 0;
    for (int32_t r = CAMERA - 16; r < CAMERA + 16; ++r)
        for (int32_t c = CAMERA - 16; c < CAMERA + 16; ++c) seenBlocks += !(c == CAMERA && r == CAMERA) && RayBit(c, r);
    EXPECT_EQ(camera.size(), BOX);
    EXPECT_EQ(seen.size(), seenBlocks * BOX);
    EXPECT_EQ(seen.size() + hidden.size() + camera.size(), 32 * 32 * BOX);
    EXPECT_GT(hidden.size(), 0u) << "the ridge hides blocks behind it";
    // The camera's box: block (192, 192) from the window's west edge (cell -128, world
    // -24576 - 128 x 96) and north edge, from its top (lowest sample minus 240) to its bottom.
    const float west = -SIDE / 2 - 128 * 96.0f + 192 * 192.0f, north = SIDE / 2 + 128 * 96.0f - 192 * 192.0f;
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < camera.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], camera[i]);
        hi[i % 3] = std::max(hi[i % 3], camera[i]);
    }
    EXPECT_EQ(lo[0], west);
    EXPECT_EQ(hi[0], west + 192.0f);
    EXPECT_EQ(lo[1], north - 192.0f);
    EXPECT_EQ(hi[1], north);
    EXPECT_EQ(lo[2], -340.0f);
    EXPECT_EQ(hi[2], -100.0f);
    // Every line is a box edge: its ends differ along one axis only.
    for (size_t i = 0; i + 6 <= seen.size(); i += 6) {
        int differ = 0;
        for (int k = 0; k < 3; ++k) differ += seen[i + k] != seen[i + 3 + k];
        ASSERT_EQ(differ, 1) << i;
    }
}

TEST_F(MapVisDebugTest, PictureShowsWaterGroundAndDimsHiddenBlocks) {
    // West of cell 256 the ground stands above the water (z 0); east of it, below; a ridge
    // at cells 320-322 hides the blocks right behind it.
    SetHeights(m_map, [](uint32_t x, uint32_t) {
        if (x >= 320 && x <= 322) return -3000.0f;
        return x < 256 ? -100.0f : 20.0f;
    });
    Update(0.0f);
    MapVisBuildDebug();
    const uint16_t* image = MapVisTestDebugImage();
    auto pixel = [&](int32_t c, int32_t r) { return image[r * 256 + c]; };
    // Cell x lies in pixel (x + 128) / 2. The ground takes its tile's slot value, or keeps the
    // background without one.
    uint32_t slotCount = 0;
    const uint16_t* slots = MapGetTerrainTileSlots(&slotCount);
    EXPECT_EQ(pixel((200 + 128) / 2, CAMERA), slotCount ? slots[0] : BACKGROUND);
    EXPECT_EQ(pixel((280 + 128) / 2, CAMERA), WATER);
    // Right behind the ridge: hidden at level 0 (its chunk is still seen at level 4).
    const int32_t behind = (330 + 128) / 2;
    ASSERT_FALSE(RayBit(behind, CAMERA));
    const uint32_t* level4 = MapVisGetLevel(0, 4, nullptr);
    ASSERT_TRUE((level4[CAMERA / 16] >> (behind / 16)) & 1);
    EXPECT_EQ(pixel(behind, CAMERA), Dim(WATER));
    EXPECT_EQ(Dim(BACKGROUND), 0x3A49);  // red 7, green 18, blue 9 from 10, 42, 21
    // West of the map (cells below 0) the background stays; the walls there are never seen,
    // and their chunk neither: dimmed twice.
    EXPECT_EQ(pixel(10, CAMERA), Dim(Dim(BACKGROUND)));
}

TEST_F(MapVisDebugTest, AddersAppendTheModelsOnlyWhileBuilt) {
    Update(1.0e6f);
    Array<HGrModel> models;
    MapVisReleaseDebug();
    MapVisAddDebugModels(&models);
    MapVisAddDebugModel2(&models);
    EXPECT_EQ(models.Count(), 0u);
    MapVisBuildDebug();
    MapVisBuildDebug();  // a rebuild keeps the same two models
    MapVisAddDebugModels(&models);
    MapVisAddDebugModel2(&models);
    ASSERT_EQ(models.Count(), 2u);
    EXPECT_NE(models[0], models[1]);
    Array<HGrModel> again;
    MapVisBuildDebug();
    MapVisAddDebugModels(&again);
    MapVisAddDebugModel2(&again);
    ASSERT_EQ(again.Count(), 2u);
    EXPECT_EQ(again[0], models[0]);
    EXPECT_EQ(again[1], models[1]);
    MapVisReleaseDebug();
    Array<HGrModel> none;
    MapVisAddDebugModels(&none);
    MapVisAddDebugModel2(&none);
    EXPECT_EQ(none.Count(), 0u);
}

// With the visibility debug preference on, the frame builds the view and draws its models:
// the lines with the map's models, the picture last.
TEST_F(MapVisDebugTest, TheFrameBuildsAndDrawsTheViewWhileThePreferenceIsOn) {
    MathVec3 dir;
    MapUpdate(0.016f, {0, 0, -900}, {0, 1000, 0}, {0, 0, -1}, &dir);
    Array<HGrModel> off;
    MapGatherModels(0.016f, &off, nullptr, nullptr, nullptr);
    MapSetPref(MAP_PREF_VIS_DEBUG, 1);
    MapUpdate(0.016f, {0, 0, -900}, {0, 1000, 0}, {0, 0, -1}, &dir);
    Array<HGrModel> on;
    MapGatherModels(0.016f, &on, nullptr, nullptr, nullptr);
    ASSERT_EQ(on.Count(), off.Count() + 2);
    Array<HGrModel> debug;
    MapVisAddDebugModels(&debug);
    MapVisAddDebugModel2(&debug);
    ASSERT_EQ(debug.Count(), 2u);
    EXPECT_EQ(on[on.Count() - 1], debug[1]);
    bool lines = false;
    for (uint32_t i = 0; i < on.Count(); ++i) lines |= on[i] == debug[0];
    EXPECT_TRUE(lines);
    EXPECT_EQ(MapVisTestDebugLines(MAP_VIS_DEBUG_CAMERA).size(), 72u);
}

}  // namespace

namespace {

// Near the map's west edge the window's blocks off the map are walls: they get no boxes.
TEST_F(MapVisDebugTest, BlocksOffTheMapGetNoBoxes) {
    uint32_t changed = 0, water = 0;
    MapVisUpdate(-SIDE / 2 + 500.0f, 0.0f, -900.0f, 1.0e6f, &changed, &water);
    MapVisBuildDebug();
    size_t ends = 0;
    for (uint32_t colour = 0; colour < MAP_VIS_DEBUG_LINE_COLOURS; ++colour) {
        const std::vector<float>& lines = MapVisTestDebugLines(colour);
        ends += lines.size() / 3;
        for (float v : lines) ASSERT_GT(v, -FLT_MAX);
    }
    // The camera (cell 5) stands in window block 194, the map beginning at block 192: of the
    // 32 columns of boxes (178 to 209) the 14 west of the map are left out.
    EXPECT_EQ(ends, 18u * 32u * 24u);
}

}  // namespace
