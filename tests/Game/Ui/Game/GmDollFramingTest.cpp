#include "Game/Ui/Game/GmDollFraming.h"

#include <gtest/gtest.h>

#include <cmath>

// The doll's framing rules: the short way round, the automatic field of view, the normalised
// height, and what equipment a composite takes.

namespace {
constexpr float TWO_PI = 6.2831855f;
}

// A camera at 6.0 turning to a direction that gives 0.2 goes on to 0.2 + 2 pi (about 6.48),
// not back by 5.8; and the other way round across zero.
TEST(GmDollFraming, PoseTurnsTheShortWay) {
    struct Case {
        float current;
        float target;  // the yaw the attach point's direction gives
        float want;
        float wantCurrent;
    };
    const Case cases[] = {
        {6.0f, 0.2f, 0.2f + TWO_PI, 6.0f},
        {0.3f, 6.1f - TWO_PI, 6.1f - TWO_PI, 0.3f},  // atan2 gives -0.18: no turn needed
        {0.1f, 3.0f, 3.0f, 0.1f},                    // less than half a turn: as it stands
        {6.0f + TWO_PI, 0.2f, 0.2f + TWO_PI, 6.0f},  // the current yaw is brought into one turn
        {-0.3f, 3.0f, 3.0f, TWO_PI - 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        // The direction that makes atan2(-y, -x) give the target.
        const float dirX = -std::cos(c.target), dirY = -std::sin(c.target);
        float current = 0.0f;
        EXPECT_NEAR(GmDollFramingYaw(c.current, dirX, dirY, &current), c.want, 1e-4f);
        EXPECT_NEAR(current, c.wantCurrent, 1e-4f);
    }
    EXPECT_NEAR(GmDollFramingYaw(6.0f, -std::cos(0.2f), -std::sin(0.2f), nullptr), 6.4831853f, 1e-4f);
}

// Only pose 3 sizes its view from the figure; a small figure keeps 10 degrees.
TEST(GmDollFraming, AutomaticFieldOfView) {
    for (uint32_t kind = 0; kind < GM_DOLL_POSE_KINDS; ++kind)
        EXPECT_EQ(GmDollFramingGet(kind).fov == GM_DOLL_FOV_AUTOMATIC, kind == 3) << kind;
    EXPECT_NEAR(GmDollFramingAutoFov(110.0f), 2.0f * 0.78539816f, 1e-5f);
    EXPECT_NEAR(GmDollFramingAutoFov(40.0f), 2.0f * std::atan2(40.0f, 110.0f), 1e-5f);
    EXPECT_NEAR(GmDollFramingAutoFov(1.0f), 0.17453294f, 1e-7f);
    EXPECT_NEAR(GmDollFramingAutoFov(0.0f), 0.17453294f, 1e-7f);
    EXPECT_TRUE(GmDollFramingGet(1).yaw);
    EXPECT_FLOAT_EQ(GmDollFramingGet(5).height, -27.7f);
}

// A figure 144 units tall is drawn at half size; one of no height keeps its scale.
TEST(GmDollFraming, HeightNormalised) {
    EXPECT_FLOAT_EQ(GmDollFramingNormalizedScale(144.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(GmDollFramingNormalizedScale(72.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(GmDollFramingNormalizedScale(100.0f, 64.0f), 2.0f);
    EXPECT_FLOAT_EQ(GmDollFramingNormalizedScale(30.0f, 30.0f), 1.0f);
}

// An agent's own composite takes only the weapon slots; the doll's own takes all nine; a
// composite item from 3803 on does nothing.
TEST(GmDollFraming, EquipmentByComposite) {
    const uint32_t items[GM_DOLL_SLOTS] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    uint32_t shown[GM_DOLL_SLOTS] = {};
    GmDollFramingSlotsShown(items, true, shown);
    for (uint32_t slot = 0; slot < GM_DOLL_SLOTS; ++slot) EXPECT_EQ(shown[slot], slot < 2 ? items[slot] : 0u) << slot;
    GmDollFramingSlotsShown(items, false, shown);
    for (uint32_t slot = 0; slot < GM_DOLL_SLOTS; ++slot) EXPECT_EQ(shown[slot], items[slot]) << slot;
    EXPECT_TRUE(GmDollFramingCompositeItemAllowed(3802));
    EXPECT_FALSE(GmDollFramingCompositeItemAllowed(3803));
    EXPECT_FALSE(GmDollFramingCompositeItemAllowed(0xFFFFFFFF));
}

// The sky's tint is kept in the colour's memory order (blue, green, red, alpha) and given
// back to the model as ARGB with the opacity as alpha: a swap of red and blue, or a spring
// that overshoots a channel past 0 or 255, would show as another colour.
TEST(GmDollFraming, SkyColour) {
    float channels[4] = {};
    GmDollFramingSkyChannels(0x80FF4010u, channels);
    EXPECT_EQ(channels[0], 16.0f);
    EXPECT_EQ(channels[1], 64.0f);
    EXPECT_EQ(channels[2], 255.0f);
    EXPECT_EQ(channels[3], 128.0f);

    struct Case {
        float blue, green, red, opacity;
        uint32_t want;
    };
    const Case cases[] = {
        {16.0f, 64.0f, 255.0f, 1.0f, 0xFFFF4010u},  // the tint as given, opaque
        {16.0f, 64.0f, 255.0f, 0.5f, 0x7FFF4010u},  // alpha is the opacity, truncated
        {16.9f, 64.2f, 254.99f, 0.0f, 0x00FE4010u},  // channels truncated
        {-3.0f, 0.0f, 12.0f, 1.0f, 0xFF0C0000u},  // an overshoot below 0 is 0, not a wrapped byte
        {0.0f, 256.5f, 0.0f, 1.0f, 0xFF00FF00u},  // nor one past 255 a carry into red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blue << " " << c.green << " " << c.red << " " << c.opacity);
        const float bgr[3] = {c.blue, c.green, c.red};
        EXPECT_EQ(GmDollFramingSkyColor(bgr, c.opacity), c.want);
    }
}

// The clouds scroll a tenth of a unit a second and the angle wraps at 4096, so it never grows
// past where single floats still move by a frame's step.
TEST(GmDollFraming, SkyScroll) {
    EXPECT_FLOAT_EQ(GmDollFramingSkyAngle(0.0f, 0.5f), 0.05f);
    EXPECT_FLOAT_EQ(GmDollFramingSkyAngle(1.0f, 10.0f), 2.0f);
    EXPECT_NEAR(GmDollFramingSkyAngle(4095.99f, 0.2f), 0.01f, 1e-3f);
}
