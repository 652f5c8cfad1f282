/*
 * Checks how the store's backdrop picks a scene from the page state and the product shown, and how
 * its springs move towards that scene. Apply sets the targets for three colour channels and for
 * one alpha per model, and Step moves the current values by a given time. The tests read targets
 * and values directly from the backdrop, and music from the call log.
 */
#include "Game/Ui/Store/StoreBackdrop.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "support/CallLog.h"

// The backdrop's choice of colour, model and music, and its springs.

namespace {

struct Target {
    float r, g, b;
    uint32_t model;
};

// The chosen model is the one whose alpha is heading for 1. STORE_BACKDROP_MODELS, one past the
// last index, means that none is, so it cannot match an expected model.
Target TargetOf(const CStoreBackdrop& b) {
    uint32_t model = STORE_BACKDROP_MODELS;
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i)
        if (b.m_alpha[i].target == 1.0f) model = i;
    return {b.m_color[0].target, b.m_color[1].target, b.m_color[2].target, model};
}

}  // namespace

TEST(StoreBackdrop, ThePageOrTheShownProductsGroupPicksTheScene) {
    struct SceneCase {
        const char* name;
        uint32_t state, product;
        Target target;
        std::string music;
    };
    // A product with a group overrides the page's scene and starts music, except on the start
    // page. Without such a product the page's own scene stands and no music call is logged.
    const SceneCase cases[] = {
        {"details of 16 on a category", STORE_STATE_STORE_CAMPAIGN, 16, {60, 25, 39, 2}, "Music 4 0xf1145736\n"},
        {"details of 29 at checkout", STORE_STATE_CHECKOUT, 29, {113, 63, 106, 3}, "Music 4 0x6838b489\n"},
        {"the start page keeps its own", STORE_STATE_DISPLAY, 16, {77, 37, 26, 0}, ""},
        {"a product of no group", STORE_STATE_STORE_UPGRADE, 20, {37, 75, 43, 4}, ""},
        {"no product", STORE_STATE_PROMO, STORE_ENTRY_NONE, {60, 25, 39, 2}, ""},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        CStoreBackdrop backdrop;
        // The log is emptied after the backdrop is constructed, so the text compared below comes
        // from Apply alone.
        CallLogTake();
        backdrop.Apply(c.state, c.product);
        const Target t = TargetOf(backdrop);
        EXPECT_EQ(t.r, c.target.r);
        EXPECT_EQ(t.g, c.target.g);
        EXPECT_EQ(t.b, c.target.b);
        EXPECT_EQ(t.model, c.target.model);
        EXPECT_EQ(CallLogText(CallLogTake()), c.music);
    }
}

TEST(StoreBackdrop, SpringsGlideToTheTargetAndStandStillWithoutTime) {
    CStoreBackdrop backdrop;
    EXPECT_EQ(backdrop.m_color[0].value, 1.0f);  // red at creation
    backdrop.Apply(STORE_STATE_DISPLAY, STORE_ENTRY_NONE);
    // Apply has moved the targets already, so a step of no time must leave the values where they
    // were.
    backdrop.Step(0.0f);
    EXPECT_EQ(backdrop.m_color[0].value, 1.0f);
    EXPECT_EQ(backdrop.m_alpha[0].value, 0.0f);
    backdrop.Step(0.1f);
    const float early = backdrop.m_color[0].value;
    EXPECT_GT(early, 1.0f);
    EXPECT_LT(early, 77.0f);
    EXPECT_GT(backdrop.m_alpha[0].value, 0.0f);
    // 300 steps of a sixtieth of a second make five seconds, enough for the springs to come to
    // rest within the tolerances.
    for (int frame = 0; frame < 300; ++frame) backdrop.Step(1.0f / 60.0f);
    EXPECT_NEAR(backdrop.m_color[0].value, 77.0f, 0.5f);
    EXPECT_NEAR(backdrop.m_alpha[0].value, 1.0f, 0.01f);
    EXPECT_NEAR(backdrop.m_alpha[2].value, 0.0f, 0.01f);
}
