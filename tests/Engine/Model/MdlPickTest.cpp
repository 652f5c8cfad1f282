#include <gtest/gtest.h>

#include "MdlTestKit.h"

// Picking an instance along a ray: where its quad stands once posed, its linked children,
// and what cannot be picked.

using namespace MdlTest;

namespace {

using Pick = MdlTest::ModelFiles;

constexpr uint32_t KEY_HAND = 7;

// The quad spans x -50..50 and z -100..0 in the plane y = 0 of the model.
void Pose(HModel model, float x, float y) {
    const float at[3] = {x, y, 0}, forward[3] = {0, 1, 0}, up[3] = {0, 0, -1};
    ModelSetPosition(model, at, forward, up);
    Array<HGrModel> drawn;
    ModelUpdate(model, 0, &drawn, 0);
}

const float ALONG_Y[3] = {0, 1, 0};

TEST_F(Pick, TheRayMeetsTheQuadWhereItWasPosed) {
    HModel model = CreateHandle(Quad());
    Pose(model, 1000, 500);
    struct Case {
        float x, z, start;
        uint32_t hit;
        float distance;
    } cases[] = {
        {1000, -50, 5000, 1, 600},  // through the middle, 600 units on
        {1040, -90, 5000, 1, 600},  // near a corner
        {1060, -50, 5000, 0, 5000}, // beside it
        {1000, -50, 400, 0, 400},   // farther than the distance asked
        {1000, 20, 5000, 0, 5000},  // below the ground it stands on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const float origin[3] = {c.x, -100, c.z};
        float distance = c.start;
        EXPECT_EQ(ModelIntersectRay(model, origin, ALONG_Y, 0, &distance), c.hit);
        EXPECT_NEAR(distance, c.distance, 0.01f);
    }
}

TEST_F(Pick, FadedOutModelsAreNotHit) {
    HModel model = CreateHandle(Quad());
    ModelSetOpacity(model, 0);
    Pose(model, 0, 0);
    const float origin[3] = {0, -100, -50};
    float distance = 5000;
    EXPECT_EQ(ModelIntersectRay(model, origin, ALONG_Y, 0, &distance), 0u);
}

TEST_F(Pick, ALinkedChildIsPartOfTheModel) {
    CntModel parentFile = Quad();
    parentFile.skeleton.actionPoints = {CntActionPoint{KEY_HAND, {0, 0, -10}, 0, 0}};
    parentFile.skeleton.tracks[0].boneFlags = 3u << 8;
    HModel parent = CreateHandle(parentFile);
    HModel child = CreateHandle(Quad());
    ASSERT_TRUE(ModelLink(parent, KEY_HAND, child, MODEL_LINK_ALWAYS_UPDATE));
    Pose(parent, 0, 0);
    // The child stands on a point 10 units up: its quad reaches z -110, the parent's -100.
    const float origin[3] = {0, -100, -105};
    float distance = 5000;
    EXPECT_EQ(ModelIntersectRay(parent, origin, ALONG_Y, 0, &distance), 1u);
    EXPECT_NEAR(distance, 100, 0.01f);
}

}  // namespace
