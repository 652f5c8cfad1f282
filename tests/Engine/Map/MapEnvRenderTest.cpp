// The fixture map's sky, its two cloud layers and its fresnel water (with the terrain) as one
// frame draws them: the map loaded and updated from a fixed camera, the water's reflection
// drawn, the frame's models gathered and drawn on the OpenGL ES 3 back end, headless, against
// a checked-in picture (goldens/README.md).
#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t W = 192, H = 144;

TEST(MapEnvRender, SkyCloudsAndWaterOverTheFixtureMapMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string path = CTestArchive::Path(TvContent::MAP_TEST_MAP);
            ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
            MapData* map = MapGetCurrent();
            float* phases = MapWaterTestWavePhases();
            for (uint32_t i = 0; i < 4; ++i) phases[i] = 0.0f;
            // Low, south of the map, looking north and a little up: the cloud layers overhead,
            // the sky at the horizon, the water and the terrain below it. The target lies in
            // the circle zone's rim, so its clouds blend with the global record's: two layers.
            const MathVec3 eye = {-1500, -9000, -800}, target = {-1500, -850, -1100}, up = {0, 0, -1};
            // The fixture tags the circle zone as a fade's source, which keeps it out of the
            // blend, and gives its clouds no texture; here it takes part with the global
            // record's cloud texture, so two cloud layers (at 2000 and at 1600) blend.
            Environment* env = map->environment;
            EnvRecord* zone = env->envArray[0];
            ASSERT_NE(zone->tag, nullptr);
            zone->tag->flags &= ~ENV_TAG_FADE_SOURCE;
            ASSERT_EQ(zone->params.cloud.cloudTexture, nullptr);
            ASSERT_NE(env->global.params.cloud.cloudTexture, nullptr);
            zone->params.cloud.cloudTexture = EnvNameAcquire(env->global.params.cloud.cloudTexture);
            MathVec3 dir;
            for (uint32_t i = 0; i < 200; ++i) {
                MapUpdate(0.0f, eye, target, up, &dir);
                GrTextureFrameUpdate();
                if (!map->terrain || !map->terrain->tasks.total) break;
            }
            ASSERT_EQ(map->water->technique, 3u);
            Golden::LookAt(eye, target, W, H);
            GrTransformIdentity(GR_TRANSFORM_PROJECTION);
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 40000.0f, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
            // The camera stands outside the visibility grid, which then sees no water: the
            // water is drawn as where it is seen.
            map->renderFlags |= MAP_RENDER_WATER;
            MapRenderReflection(0.0f, 0, nullptr);
            Array<HGrModel> models;
            uint32_t clear = 0, clearColor = 0;
            MapGatherModels(0.0f, &models, nullptr, &clear, &clearColor);
            // Everything the picture is about is in the frame: the dome, the high cloud dome (the
            // fixture's sky names a third layer), both cloud layers and the water disc.
            auto drawn = [&](HGrModel m) {
                for (uint32_t i = 0; i < models.Count(); ++i)
                    if (m && models[i] == m) return true;
                return false;
            };
            EXPECT_TRUE(drawn(env->sky.dome));
            EXPECT_TRUE(drawn(env->sky.cloudDome));
            EXPECT_TRUE(drawn(env->clouds.model[0]));
            EXPECT_TRUE(drawn(env->clouds.model[1]));
            EXPECT_TRUE(drawn(map->water->model));
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clearColor);
            GrDeviceDrawModels(device, models.Count(), models.Ptr(), 0);
            GrDeviceEndFrame(device);
            Golden::ExpectMatches(Golden::ReadBack(device, W, H), W, H, std::string(TV_GOLDEN_DIR) + "/SkyCloudsWater.png",
                                  {3, 1, 48});
            MapUnload();
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
