#include "Engine/Services/PostProc/PostProc.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Math.h"
#include "Engine/Services/PostProc/PostProcInternal.h"
#include "support/InChild.h"

// The rules the manager decides by, and its springs, without a device. The manager's state
// is process-wide, so tests that change it run in a child.

namespace {

using namespace IPostProc;

struct MaskCase {
    const char* what;
    uint32_t caps, memory, requested, want;
};
constexpr MaskCase MASK_CASES[] = {
    {"every capability", 0x544000, 0x2000000, 0x7F, 0x7F},
    {"the game's usual request", 0x544000, 0x2000000, 0x1D, 0x1D},
    {"no 0x40000: the base stages", 0x104000, 0x8000000, 0x7F, 0x1D},
    {"0x40000 without 0x400000: no ambient occlusion", 0x144000, 0x8000000, 0x7F, 0x3F},
    {"too little memory", 0x504000, 0x1FFFFFF, 0x7F, 0},
    {"bit 0x200 set", 0x504200, 0x2000000, 0x7F, 0},
    {"bit 0x100000 missing", 0x404000, 0x2000000, 0x7F, 0},
    {"the GL back end's capability word", 0x07F7C1F1, 0x4000000, 0x7F, 0x7F},
    {"the GL back end with the game's usual request", 0x07F7C1F1, 0x4000000, 0x1D, 0x1D},
};

TEST(PostProc, TheFeatureMaskIsWhatTheDeviceAndTheRequestAllow) {
    for (const MaskCase& c : MASK_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FeatureMask(c.caps, c.memory, c.requested), c.want);
    }
}

TEST(PostProc, TheSurfacesFollowTheStages) {
    EXPECT_EQ(SurfaceMask(0x1D), 0x70u);  // surfaces 4, 5, 6
    EXPECT_EQ(SurfaceMask(0x1F), 0x7Cu);
    EXPECT_EQ(SurfaceMask(0x3D), 0xF0u);
    EXPECT_EQ(SurfaceMask(0x7F), 0x1FCu);
}

TEST(PostProc, HighQualityBloomLevelsFollowTheDiagonalAndNeverDropBelowOne) {
    struct Case {
        uint32_t width, height, want;
    };
    const Case cases[] = {
        {1920, 1080, 4}, {1280, 720, 3}, {640, 480, 3}, {320, 240, 2}, {2560, 1440, 4},
        {160, 120, 1},  // a diagonal of 200: the first size with a level of its own
        {128, 128, 1}, {64, 32, 1}, {1, 1, 1},  // the rule gives 0 or less here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(BloomLevels(c.width, c.height), c.want);
    }
}

TEST(PostProc, TheSceneGoesStraightIntoItsSurfaceOnlyWithoutMultisamplingOrTrail) {
    EXPECT_TRUE(DrawsIntoScene(0, 0x11));
    EXPECT_FALSE(DrawsIntoScene(0, 0x19));
    EXPECT_FALSE(DrawsIntoScene(4, 0x11));
}

TEST(PostProc, AnActiveFadeMovesTwiceAsFastAsOneStepPerUpdate) {
    EXPECT_IN_CHILD({
        const uint8_t black[3] = {0, 0, 0};
        PostProcSetTint(1.0f, black, 1.0f);
        PostProcFadeIn(0.5f);
        PostProcUpdate(0.016f);
        PostProcUpdate(0.016f);
        MathSmoothState reference = {0.5f, 0.0f, 1.0f, 0.0f};
        for (int i = 0; i < 4; ++i) MathSmoothDamp(&reference, 0.016f);
        // The tint pair output is the fade's share of the way from base to override.
        EXPECT_FLOAT_EQ(PostProcGetOutputs()->tint[0], reference.value);
        EXPECT_EQ(PostProcGetActiveStages() & POST_FEATURE_TINT, POST_FEATURE_TINT);
    });
}

TEST(PostProc, AFadeOutOfZeroDropsTheOverridesAtTheNextUpdate) {
    EXPECT_IN_CHILD({
        PostProcSetEnvironment(0.25f, 0);
        PostProcSetBloomAmount(2.0f);
        PostProcFadeIn(0.1f);
        for (int i = 0; i < 20; ++i) PostProcUpdate(0.05f);
        EXPECT_GT(PostProcGetOutputs()->bloomAmount, 1.0f);
        PostProcFadeOut(0.0f);
        PostProcUpdate(0.016f);
        EXPECT_EQ(PostProcGetOutputs()->bloomAmount, 0.25f);
        // The override starts afresh: its first value is the environment's again.
        PostProcSetBloomAmount(3.0f);
        PostProcFadeIn(1.0f);
        PostProcUpdate(0.0f);
        EXPECT_FLOAT_EQ(PostProcGetOutputs()->bloomAmount, 0.25f);
    });
}

TEST(PostProc, StageTintNeedsATintAmountOrALowSaturation) {
    struct Case {
        float tint, saturation;
        bool on;
    };
    const Case cases[] = {{0.0f, 1.0f, false}, {1.0f / 512.0f, 0.98f, false}, {0.003f, 1.0f, true}, {0.0f, 0.97f, true}};
    for (const Case& c : cases) {
        EXPECT_IN_CHILD({
            const uint8_t white[3] = {255, 255, 255};
            PostProcSetBaseTint(c.tint, white, c.saturation);
            PostProcUpdate(0.016f);
            EXPECT_EQ((PostProcGetActiveStages() & POST_FEATURE_TINT) != 0, c.on) << c.tint << " " << c.saturation;
        });
    }
}

}  // namespace

namespace {

// M times its inverse, within a float's rounding.
void ExpectInverse(const float m[16], const float inverse[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * inverse[4 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << ", " << c;
        }
}

// The inverse the occlusion rebuilds positions with: general, by cofactors; all zeros for a
// determinant of 1e-8 or less in size.
TEST(PostProc, InvertMatrixByCofactors) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A perspective projection for row vectors (rows first), and a general matrix.
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1001f, 0};
    const float general[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0, 5, 1, -2, 7, 0, 3, 1};
    // A mirrored projection has a negative determinant and is as invertible (the sign alone
    // once made it come out all zeros).
    const float mirrored[16] = {-1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1001f, 0};
    for (const float* m : {identity, projection, general, mirrored}) {
        float inverse[16];
        PostProcInvertMatrix(m, inverse);
        ExpectInverse(m, inverse);
    }
    float inverse[16];
    PostProcInvertMatrix(identity, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inverse[i], identity[i]);
    // det = 1e-9 and exactly 1e-8 (as a float): singular; twice 1e-8: inverted.
    for (float scale : {1e-9f, 1e-8f, 2e-8f}) {
        SCOPED_TRACE(scale);
        const float m[16] = {scale, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        PostProcInvertMatrix(m, inverse);
        if (scale > 1e-8f) {
            EXPECT_FLOAT_EQ(inverse[0], 1.0f / scale);
        } else {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(inverse[i], 0.0f);
        }
    }
    const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1};
    PostProcInvertMatrix(singular, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inverse[i], 0.0f);
}

}  // namespace
