// The props' frame view: which props each pass lists, and the fade of a prop that hides the
// camera's target.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Map/Props/Props.h"

namespace {

class PropsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapParams params{};
        params.rect = {-12288, -12288, 12288, 12288};
        m_props = PropsCreate(&params);
    }
    void TearDown() override { PropsDestroy(m_props); }

    IProps::Prop* Add(float x, float y, float radius, uint32_t flags = 0) {
        IProps::Prop* prop = new IProps::Prop;
        prop->index = (uint32_t)m_props->propArray.size();
        prop->position[0] = x, prop->position[1] = y;
        m_props->propArray.push_back(prop);
        PropsPlace(m_props, u"barrel", radius, flags, prop);
        return prop;
    }
    void View(float x, float y, float distance, bool reflection) {
        const float eye[3] = {x, y, -100}, target[3] = {x + 100, y, 0};
        PropsUpdateView(m_props, eye, target, distance, m_all.data(), reflection ? m_all.data() : nullptr);
    }
    static size_t Count(const std::vector<IProps::Prop*>& list, const IProps::Prop* prop) {
        return (size_t)std::count(list.begin(), list.end(), prop);
    }

    PropsSet* m_props = nullptr;
    std::vector<uint32_t> m_all = std::vector<uint32_t>(400 * 16, 0xFFFFFFFF);  // every cell visible
};

TEST_F(PropsViewTest, ListsFollowTheMasksAndTheDistance) {
    IProps::Prop* near = Add(100, 100, 50);
    IProps::Prop* wide = Add(0, 0, 3000);  // filed in many cells
    IProps::Prop* far = Add(9000, 9000, 50);
    IProps::Prop* always = Add(11000, -11000, 50, PROPS_FLAG_ALWAYS_VISIBLE);
    View(0, 0, 3000, true);
    for (const auto* list : {&m_props->view.visible, &m_props->view.secondPass}) {
        EXPECT_EQ(Count(*list, near), 1u);
        EXPECT_EQ(Count(*list, wide), 1u);
        EXPECT_EQ(Count(*list, far), 0u);
        EXPECT_EQ(Count(*list, always), 1u);
    }
    View(0, 0, 3000, false);  // no reflection mask: only the always-visible prop there
    EXPECT_EQ(Count(m_props->view.visible, near), 1u);
    EXPECT_EQ(m_props->view.secondPass, std::vector<IProps::Prop*>{always});
    View(9000, 9000, 3000, false);
    EXPECT_EQ(Count(m_props->view.visible, far), 1u);
    EXPECT_EQ(Count(m_props->view.visible, near), 0u);
}

TEST_F(PropsViewTest, FadeTimeline) {
    IProps::Prop* prop = Add(0, 0, 50);
    // Frames of 1/8 s, exact in binary.
    auto run = [&](bool occluding, uint32_t frames) {
        bool changed = false;
        for (uint32_t i = 0; i < frames; ++i) changed |= PropsFadeStep(prop, 0.125f, occluding);
        return changed;
    };
    // Hiding the target for a second and then clearing never shows.
    EXPECT_FALSE(run(true, 8));
    EXPECT_FALSE(run(false, 1));
    EXPECT_EQ(prop->fadeDelay, 1.5f);
    // After 1.5 s it fades by 2 a second down to 0.2 and stays there.
    EXPECT_FALSE(run(true, 12));
    EXPECT_TRUE(run(true, 3));
    EXPECT_EQ(prop->opacity, 0.25f);
    run(true, 8);
    EXPECT_EQ(prop->opacity, 0.2f);
    // Clear: half a second of delay, then back by 4 a second to full.
    EXPECT_FALSE(run(false, 4));
    EXPECT_TRUE(run(false, 1));
    EXPECT_EQ(prop->opacity, 0.7f);
    run(false, 1);
    EXPECT_EQ(prop->opacity, 1.0f);
    EXPECT_EQ(prop->fadeDelay, 1.5f);
}

TEST_F(PropsViewTest, OcclusionNeedsFadingATallModelAndTheSegment) {
    IProps::Prop* prop = Add(50, 0, 50);
    prop->modelData->radius = 10;
    View(0, 0, 3000, false);  // the camera looks along +x through the prop
    EXPECT_TRUE(PropsOccludes(m_props, prop, 100));
    EXPECT_FALSE(PropsOccludes(m_props, prop, 36));
    prop->position[1] = 30;
    EXPECT_FALSE(PropsOccludes(m_props, prop, 100));
    prop->position[1] = 0;
    PropsSetFade(m_props, 0);
    EXPECT_FALSE(PropsOccludes(m_props, prop, 100));
    PropsSetFade(m_props, 1);
    const float eye[3] = {0, 0, 0};
    PropsUpdateView(m_props, eye, eye, 3000, nullptr, nullptr);  // a camera on its target
    EXPECT_FALSE(PropsOccludes(m_props, prop, 100));
}

TEST(PropsVisMode, CyclesAndValues) {
    PropsSet* props = PropsCreate(nullptr);
    EXPECT_EQ(props->visMode, 6u);
    PropsCycleVisMode(props);
    EXPECT_EQ(props->visMode, 0u);
    const uint32_t plain[7] = {2, 1, 3, 9, 10, 0, 0};
    const uint32_t noOutline[7] = {0, 1, 0, 9, 10, 0, 0};
    const uint32_t noSight[7] = {2, 0, 0, 9, 10, 0, 0};
    for (uint32_t mode = 0; mode < 7; ++mode) {
        EXPECT_EQ(PropsVisValue(mode, 0), plain[mode]) << mode;
        EXPECT_EQ(PropsVisValue(mode, PROPS_FLAG_NO_MODEL_OUTLINE), noOutline[mode]) << mode;
        EXPECT_EQ(PropsVisValue(mode, PROPS_FLAG_NO_SIGHT), noSight[mode]) << mode;
    }
    PropsDestroy(props);
}

}  // namespace
