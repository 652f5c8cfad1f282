#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"

// The visibility debug view's boxes of lines round the camera's blocks, drawn as lines on
// the OpenGL ES 3 back end, headless, against a checked-in picture (goldens/README.md).

namespace {

constexpr uint32_t W = 160, H = 120;

TEST(MapVisDebugRender, TheBoxesRoundTheCameraMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            MsProgress progress;
            MsProgressInit(&progress, nullptr, nullptr);
            const MathVec2 dims = {6144.0f, 6144.0f};
            MapVisReset();
            MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
            PropSetSlot(PROP_SLOT_MAP, map);
            // Low ground with a wall across it two cells east of the camera's cell: the
            // blocks behind the wall are hidden (red), the rest seen (green), the camera's
            // block blue.
            TrnTerrain* terrain = map->terrain;
            for (uint32_t y = 0; y <= terrain->dims[1]; ++y)
                for (uint32_t x = 0; x <= terrain->dims[0]; ++x)
                    terrain->mapMgr.heights.At(x, y) = x >= 34 && x <= 38 ? -1500.0f : -100.0f;
            static GrGridSpan spans[400];
            for (GrGridSpan& s : spans) s = {-1000000, 1000000};
            MapVisTestSetSpans(spans);
            uint32_t changed = 0, water = 0;
            MapVisUpdate(0.0f, 0.0f, -400.0f, 1.0e6f, &changed, &water);
            MapVisBuildDebug();
            Array<HGrModel> queue;
            MapVisAddDebugModels(&queue);
            ASSERT_EQ(queue.Count(), 1u);

            // From high above the south-west, far enough to see the whole field of boxes.
            GrTransformIdentity(GR_TRANSFORM_PROJECTION);
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 30000, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
            const MathVec3 eye = {-2500, -6500, -6000}, target = {0, 0, -300}, up = {0, 0, -1};
            GrTransformIdentity(GR_TRANSFORM_VIEW);
            GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
            Golden::DrawAndExpectGolden(device, queue, W, H, "VisDebugBoxes.png");

            MapVisReleaseDebug();
            MapVisTestSetSpans(nullptr);
            MapDestroy(map);
            PropSetSlot(PROP_SLOT_MAP, nullptr);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
