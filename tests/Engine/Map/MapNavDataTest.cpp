// The fixture map loaded with the navigation data its bloat builds: the props with their
// key, the path maps from its ground, and the sight tree over its barrels.
#include <gtest/gtest.h>

#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "MapTestKit.h"
#include "TvContentIds.h"
#include "support/fakes/FakeDdi.h"

using namespace MapTest;

namespace {

TEST(MapNavData, TheFixtureMapLoadsWithPropsPathAndSight) {
    BeInteractive();
    CMapArchive archive;
    const std::u16string path = CMapArchive::Path(TvContent::MAP_TEST_MAP);
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    EXPECT_EQ(PropsGetCount(map->props), 3u);
    EXPECT_EQ(PropsFindByKey(map->props, 7), 0);
    ASSERT_NE(map->path, nullptr);
    EXPECT_GE(map->path->staticData->map.size(), 1u);
    // Two barrels block sight (the one flagged 0x80 does not), and the zones' barrels.
    ASSERT_NE(map->sight, nullptr);
    EXPECT_GT(map->sight->data->placements.size(), 2u);
    float fraction = 1;
    // The barrel stands at z -128 and its solid spans z -60 +- 60 above it.
    const float from[3] = {-600, 1000, -188}, to[3] = {-600, 1400, -188};  // through the first barrel
    EXPECT_EQ(MapQueryLine(from, to, 0xC, &fraction, 0), 1);
    EXPECT_LT(fraction, 0.5f);
    const float past[3] = {900, -1100, -188}, beyond[3] = {900, -700, -188};  // the 0x80 barrel
    EXPECT_EQ(MapQueryLine(past, beyond, 0xC, &fraction, 0), 0);
    // A camera over the first barrel: the frame gives it its model and draws it.
    FakeDdiReset();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    MathVec3 dir;
    MapUpdate(0.016f, {-600, 900, -700}, {-600, 1200, -128}, {0, 0, -1}, &dir);
    Array<HGrModel> models;
    MapGatherModels(0.016f, &models, nullptr, nullptr, nullptr);
    EXPECT_NE(PropsGetModelName(map->props, 0), nullptr);
    EXPECT_GT(models.Count(), 0u);
    models.Free();
    MapUnload();
    HandleClose(HandleOf(device));
    FakeDdiReset();
}

}  // namespace
