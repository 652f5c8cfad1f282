#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathFixtures.h"

// The path's debug model: the ground's outline as walls on the terrain and one sphere per
// obstacle circle, built on the first toggle and closed on the second.

namespace {

std::vector<MathVec2> s_asked;

float Altitude(const MathVec2& point) {
    s_asked.push_back(point);
    return 7.0f;
}

TEST(PathDebugModel, TogglesTheOutlineWallsAndOneSpherePerCircle) {
    CntPathData d = PathFxData(PathFxHolePlane());
    // One circle registered in both cells of the grid: stored twice, drawn once.
    d.columns = 2;
    d.rows = 1;
    d.cells = {{1, 0}, {1, 1}};
    d.circles = {{50, 50, 10}, {50, 50, 10}};
    PathState* path = PathFxImport(d);
    ASSERT_TRUE(path);
    std::vector<MathVec2> outline;
    for (const PathTrapezoid& t : path->staticData->map[0].trapezoids) IPath::PathTrapezoidOutline(t, &outline);
    ASSERT_FALSE(outline.empty());

    s_asked.clear();
    PathToggleDebugModel(path, 0xFF00FF00, Altitude);
    ASSERT_TRUE(path->debugModel);
    // Every wall end stands on the terrain, and the sphere's centre asks once more.
    EXPECT_EQ(s_asked.size(), outline.size() + 1);
    EXPECT_EQ(s_asked.back().x, 50.0f);
    EXPECT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle(path->debugModel)), 2u);  // walls, sphere
    Array<HGrModel> models;
    PathAddDebugModel(path, &models);
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_EQ(models[0], path->debugModel);

    PathToggleDebugModel(path, 0xFF00FF00, Altitude);
    EXPECT_FALSE(path->debugModel);
    PathAddDebugModel(path, &models);
    EXPECT_EQ(models.Count(), 1u);
    models.Free();
    // A model left on is closed with the path.
    PathToggleDebugModel(path, 0xFF00FF00, Altitude);
    PathFree(path);
}

TEST(PathDebugModel, APathWithoutPlanesShowsNothing) {
    const uint32_t guid[4] = {};
    PathState* path = PathCreate(guid, 0, nullptr);
    ASSERT_TRUE(path->staticData->map.empty());
    PathToggleDebugModel(path, 0xFFFFFFFF, Altitude);
    EXPECT_FALSE(path->debugModel);
    PathFree(path);
}

}  // namespace
