#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapOverlayTestHooks.h"
#include "Engine/Model/Model.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// Two animated overlays laid on the test archive's rigid prop (its collision layer, the
// barrel's top) and drawn with it on the OpenGL ES 3 back end, headless, against a
// checked-in picture (goldens/README.md says how it was made and what it allows).

namespace {

constexpr uint32_t W = 160, H = 120;

// A 4 x 4 texture: a bright ring on transparent black, so the layers' turn and size show.
HGrTexture RingTexture(uint32_t colour) {
    uint8_t** bits = GrImageAlloc(GR_FORMAT_ARGB8888, {4, 4}, 1, nullptr);
    auto* pixels = (uint32_t*)bits[0];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) pixels[y * 4 + x] = (x == 0 || y == 0) ? colour : 0x00000000;
    return GrTextureCreate(bits, GR_FORMAT_ARGB8888, {4, 4}, 1,
                           GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

TEST(MapOverlayRender, TwoAnimatedOverlaysOnThePropMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            MsProgress progress;
            MsProgressInit(&progress, nullptr, nullptr);
            const MathVec2 dims = {6144.0f, 6144.0f};
            MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
            PropSetSlot(PROP_SLOT_MAP, map);

            const float at[3] = {0, 0, 0};
            HModel prop =
                ModelCreateFromFile(CTestArchive::Path(TvContent::MODEL_PROP).c_str(), at, MODEL_FLAG_SILENT, nullptr);
            HGrTexture red = RingTexture(0xFFFF4020), green = RingTexture(0xFF40FF40);
            const HGrTexture layers[2] = {red, green};
            const uint32_t spinAndPulse[2] = {MAP_OVERLAY_LAYER_SPIN,
                                              MAP_OVERLAY_LAYER_PULSE_SCALE | MAP_OVERLAY_LAYER_PULSE_ALPHA};
            HMapOverlay circle = MapCreateOverlayCircle(30.0f, 2, layers, spinAndPulse);
            MapOverlaySetPosition(circle, -10.0f, 0.0f, 1, 0, 0.0f, 1.0f);
            HMapOverlay rect = MapCreateOverlayRect({-15.0f, -15.0f, 15.0f, 15.0f}, 1, &green, nullptr);
            MapOverlaySetPosition(rect, 20.0f, 10.0f, 1, 0, 0.5f, 0.8660254f);
            const uint8_t blue[4] = {0xFF, 0xC0, 0x80, 0xFF};
            MapOverlaySetColor(rect, blue);
            // Props hold no models yet: the overlays are laid on the prop's layer 1 directly.
            for (HMapOverlay o : {circle, rect}) MapOverlayTestBuildOnModel(o, prop, 1, -120.0f);
            map->overlays.cameraChanged = 0;

            // The camera first, as the game sets it: the overlays' texture matrices undo its view.
            Golden::LookAt({0, -160, -300}, {0, 0, -110}, W, H);
            Array<HGrModel> queue;
            ModelFrameUpdate(0.0f);
            ModelUpdate(prop, 0.0f, &queue, 0);
            MapOverlayListUpdate(&map->overlays, map, 0.35f, &queue);
            ASSERT_EQ(queue.Count(), 3u);

            Golden::DrawAndExpectGolden(device, queue, W, H, "OverlaysOnProp.png");
            HandleClose(HandleOf(circle));
            HandleClose(HandleOf(rect));
            HandleClose(HandleOf(red));
            HandleClose(HandleOf(green));
            HandleClose(HandleOf(prop));
            MapDestroy(map);
            PropSetSlot(PROP_SLOT_MAP, nullptr);
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

// A render target sampled by an overlay: its upper half (as drawn) must land on the
// overlay's north half, wherever the camera stands. The overlay's coordinates come from
// view-space positions, so a texture matrix that forgot the view would clamp the whole
// decal to one edge of the target, and a target read upside down would swap the halves.
TEST(MapOverlayRender, ARenderTargetLiesOnTheGroundNorthUpFromAnOffsetCamera) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            MsProgress progress;
            MsProgressInit(&progress, nullptr, nullptr);
            const MathVec2 dims = {6144.0f, 6144.0f};
            MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
            PropSetSlot(PROP_SLOT_MAP, map);
            const float at[3] = {0, 0, 0};
            HModel prop =
                ModelCreateFromFile(CTestArchive::Path(TvContent::MODEL_PROP).c_str(), at, MODEL_FLAG_SILENT, nullptr);

            // Red below, blue above: the viewport's fractions count upwards.
            HGrTexture target = GrTextureCreateRenderTarget({16, 16}, true);
            const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
            GrDeviceBeginSubFrame(device, target, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &red);
            GrDeviceSetViewport(device, GrViewport{0.0f, 0.5f, 1.0f, 1.0f});
            GrDeviceClear(device, GR_CLEAR_COLOR, &blue);
            GrDeviceSetViewport(device, GrViewport{0.0f, 0.0f, 1.0f, 1.0f});
            ASSERT_TRUE(GrDeviceEndSubFrame(device));

            HMapOverlay rect = MapCreateOverlayRect({-12.0f, -12.0f, 12.0f, 12.0f}, 1, &target, nullptr);
            MapOverlayTestBuildOnModel(rect, prop, 1, -120.0f);
            map->overlays.cameraChanged = 0;
            // The lid's top lies well above the middle of the picture, far from the view's axis.
            Golden::LookAt({0, -160, -300}, {0, 0, -10}, W, H);
            Array<HGrModel> queue;
            ModelFrameUpdate(0.0f);
            ModelUpdate(prop, 0.0f, &queue, 0);
            MapOverlayListUpdate(&map->overlays, map, 0.0f, &queue);
            ASSERT_EQ(queue.Count(), 2u);
            GrModelsSetFrustum(queue.Count(), queue.Ptr());
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            const uint32_t ground = 0xFF203040;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &ground);
            GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
            GrDeviceEndFrame(device);
            const std::vector<uint32_t> pixels = Golden::ReadBack(device, W, H);

            // Pure red and pure blue pixels, and the mean row of each (row 0 at the top).
            uint32_t count[2] = {}, rows[2] = {};
            for (uint32_t y = 0; y < H; ++y)
                for (uint32_t x = 0; x < W; ++x) {
                    const uint32_t p = pixels[y * W + x];
                    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    const int which = (r > 200 && g < 40 && b < 40) ? 0 : (b > 200 && r < 40 && g < 40) ? 1 : -1;
                    if (which < 0) continue;
                    ++count[which];
                    rows[which] += y;
                }
            EXPECT_GT(count[0], 20u) << "no red south half";
            EXPECT_GT(count[1], 20u) << "no blue north half";
            if (count[0] && count[1]) {
                EXPECT_LT(rows[1] / count[1], rows[0] / count[0]) << "north is further away: higher";
            }

            HandleClose(HandleOf(rect));
            HandleClose(HandleOf(target));
            HandleClose(HandleOf(prop));
            MapDestroy(map);
            PropSetSlot(PROP_SLOT_MAP, nullptr);
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
