// The props set's own lookups: colour and effect tables, the cylinder ray test, and where
// props are filed.
#include <gtest/gtest.h>

#include "PropsTestKit.h"
#include "support/fakes/FakeModelCollision.h"

namespace {

// Sends count props through strip, bloat and import, all with the first name in TK_NAMES, 100
// units apart along x. The fake is reset and declares no model, and outlines are not kept. The
// caller checks the result for null and frees it with PropsDestroy.
PropsSet* Loaded(uint32_t count, uint8_t flags) {
    FakeModelCollisionReset();
    TkPropsChunk chunk;
    for (uint32_t i = 0; i < count; ++i) chunk.props.push_back({0, 100.0f * i, 0, 0, 0, 0, 0, 128, flags, {}});
    std::vector<uint8_t> bloated;
    EXPECT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
    return TkImport(bloated, TK_NAMES, 0);
}

void Effect(HGrTexture, uint32_t, uint32_t) {}

TEST(PropsSetTest, ColoursAndEffectsShareEntries) {
    PropsSet* props = Loaded(3, 0);
    ASSERT_NE(props, nullptr);
    // The two colours differ in the last float alone, which is enough to need separate entries.
    const float a[5] = {1, 0.5f, 0, 0, 1}, b[5] = {1, 0.5f, 0, 0, 0.5f};
    PropsSetColour(props, 0, a);
    PropsSetColour(props, 1, b);
    PropsSetColour(props, 2, a);
    // Entry 0 exists before the first call, so a gets 1 and b gets 2. The second a finds entry 1
    // again, leaving three entries in all.
    EXPECT_EQ(props->propArray[0]->colour, 1u);
    EXPECT_EQ(props->propArray[1]->colour, 2u);
    EXPECT_EQ(props->propArray[2]->colour, 1u);
    EXPECT_EQ(props->colours.size(), 3u);
    PropsSetEffect(props, 0, 0, Effect);  // user data 0: none, and no entry
    EXPECT_EQ(props->propArray[0]->effect, 0u);
    EXPECT_EQ(props->effects.size(), 1u);
    PropsSetEffect(props, 1, 42, Effect);
    PropsSetEffect(props, 2, 42, Effect);
    EXPECT_EQ(props->propArray[2]->effect, 1u);
    EXPECT_EQ(props->effects.size(), 2u);
    PropsDestroy(props);
}

TEST(PropsSetTest, CylinderRayTest) {
    PropsSet* props = Loaded(1, 0);
    ASSERT_NE(props, nullptr);
    IProps::ModelData* data = props->propArray[0]->modelData;
    data->radius = 10;
    data->top = 50;  // heights grow downwards: the cylinder spans z -50 to 0 at scale 1
    data->bottom = 0;
    // Set by hand because a stored scale byte of 128 comes out slightly above 1, which would shift
    // the expected distances.
    props->propArray[0]->scale = 1;
    const float dir[3] = {1, 0, 0};
    struct Case {
        float origin[3];
        float distance;
        int hit;
        float after;
    };
    // In the first case the ray starts at x -100 and meets the circle of radius 10 at x -10, so 90
    // is left. A miss must leave the distance as it was.
    const Case cases[] = {
        {{-100, 0, -10}, 200, 1, 90},    // through the middle
        {{-100, 0, -10}, 80, 0, 80},     // stops short
        {{-100, 0, -60}, 200, 0, 200},   // passes above the top
        {{-100, 0, 5}, 200, 0, 200},     // passes below
        {{-100, 20, -10}, 200, 0, 200},  // misses the circle
        {{0, 0, -10}, 0.05f, 0, 0.05f},  // too short to test
    };
    for (const Case& c : cases) {
        // A copy, since the call shortens the distance on a hit.
        float distance = c.distance;
        EXPECT_EQ(PropsTestCylinder(props, 0, c.origin, dir, &distance), c.hit) << c.origin[0] << c.origin[2];
        EXPECT_FLOAT_EQ(distance, c.after);
    }
    PropsDestroy(props);
}

TEST(PropsSetTest, AlwaysVisiblePropsStayOutOfThePartition) {
    for (uint8_t flags : {(uint8_t)0, (uint8_t)PROPS_FLAG_ALWAYS_VISIBLE}) {
        PropsSet* props = Loaded(2, flags);
        ASSERT_NE(props, nullptr);
        const bool always = flags != 0;
        EXPECT_EQ(props->alwaysVisible.size(), always ? 2u : 0u);
        // Empty tags mean the prop is not filed in any cell, so a prop must be either there or in
        // alwaysVisible.
        for (IProps::Prop* prop : props->propArray)
            EXPECT_EQ(prop->partitionItem.m_tags.IsEmpty(), always);
        PropsDestroy(props);
    }
}

}  // namespace
