#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "ZnTestKit.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/fakes/FakeZoneModel.h"

// Ground-cover clusters over a zone, drawn on the OpenGL ES 3 back end, headless, against a
// checked-in picture (goldens/README.md), and lit by the light map of the ground under them.

namespace {

constexpr uint32_t W = 160, H = 120;
constexpr uint32_t GROUND = 0xFF203040;
const MathVec3 s_eye = {400, 400, -300}, s_target = {1000, 1000, 0};

// A 32 x 32 light map for the chunk holding the zone, (0, 3) of the 12288-unit map: its
// alpha, how dark the ground is, from darkWest at the west edge to darkEast at the east.
void GiveLightMap(TrnTerrain* terrain, uint32_t darkWest, uint32_t darkEast) {
    std::vector<uint32_t> texels(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            texels[32 * y + x] = (darkWest + (darkEast - darkWest) * x / 31) << 24 | 0x404040;
    uint8_t* level = reinterpret_cast<uint8_t*>(texels.data());
    HGrTexture map = GrTextureCreate(&level, GR_FORMAT_ARGB8888, {32, 32}, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
    ASSERT_NE(map, nullptr);
    const uint32_t chunk[2] = {0, 3};
    TrnChunkSetHandle(TrnChunkGetOrCreate(&terrain->chunkMgr, chunk), TRN_CHUNK_LIGHT_MAP, HandleOf(map));
    HandleClose(HandleOf(map));
}

// Two sprites (16 x 16 and 64 x 32) over a square zone whose corner the camera looks
// across: near clusters opaque, the far ones fading, none past the zone. The picture is
// compared with `golden` when one is named; the pixels are returned.
std::vector<uint32_t> DrawCover(HGrDevice device, int32_t darkWest, int32_t darkEast, const char* golden) {
    const MathRect rect{0, 0, 12288, 12288};
    TrnTerrain* terrain = TrnCreate(&rect, 0);
    if (darkWest >= 0) GiveLightMap(terrain, (uint32_t)darkWest, (uint32_t)darkEast);
    TkChunk c;
    c.defs.push_back({1, {{0, 5, 12, 0.6f, 0.2f, 0, {{0.5f, 0, u"grass"}, {1, 0, u"fern"}}}}});
    c.coverIndices = {0, 1};
    c.coverCodes = {2, 5};
    c.zones.push_back({1, 7, 0, 32768, TkSquare(600, 600, 2400, 2400), 0, {}});
    ZnZones* zones = TkLoad(rect, c);
    EXPECT_NE(zones, nullptr);
    std::vector<uint32_t> pixels;
    if (zones) {
        ZnSetTerrain(zones, terrain);
        const TkBitmaps all(1);
        ZnUpdate(zones, s_eye, s_target, &all.maps);
        Array<HGrModel> queue;
        ZnGetModels(zones, 0, 0.0f, 0.0f, 1, &queue);
        EXPECT_GT(queue.Count(), 10u);
        Golden::LookAt(s_eye, s_target, W, H);
        if (golden) {
            Golden::DrawAndExpectGolden(device, queue, W, H, golden);
        } else {
            GrModelsSetFrustum(queue.Count(), queue.Ptr());
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &GROUND);
            GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
            GrDeviceEndFrame(device);
        }
        pixels = Golden::ReadBack(device, W, H);
        ZnFree(zones);
    }
    TrnDestroy(terrain);
    return pixels;
}

// The summed green of the pixels the cover drew on, and how many there are.
struct Cover {
    uint64_t green = 0;
    uint32_t count = 0;
};
Cover Measure(const std::vector<uint32_t>& pixels) {
    Cover c;
    for (uint32_t p : pixels)
        if ((p & 0xFFFFFF) != (GROUND & 0xFFFFFF)) c.green += (p >> 8) & 0xFF, ++c.count;
    return c;
}

TEST(ZnCoverRender, ClustersOfSpritesMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        DrawCover(device, 0x00, 0xE0, "GroundCoverClusters.png");
        HandleClose(HandleOf(device));
    });
}

TEST(ZnCoverRender, DarkerGroundGivesDarkerCover) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        const Cover bright = Measure(DrawCover(device, 0x00, 0x00, nullptr));
        const Cover dark = Measure(DrawCover(device, 0xC0, 0xC0, nullptr));
        ASSERT_GT(bright.count, 500u);
        // Alpha 0xC0 keeps a quarter of the sprites' light. Fading edges blend into the
        // ground, so the sums are compared, not single pixels.
        EXPECT_LT(dark.green * 2, bright.green);
        EXPECT_GT(dark.count, bright.count / 2);
        HandleClose(HandleOf(device));
    });
}

}  // namespace
