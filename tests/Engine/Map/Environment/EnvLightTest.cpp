// The sun's direction from the light angle, and the camera light's direction.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvLight.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

TEST(EnvLights, TheSunFollowsTheLightAngle) {
    struct Case {
        float angle;
        MathVec3 direction;
    };
    for (Case c : {Case{0.0f, {1, 0, 0}}, Case{PI / 2, {0, 0, 1}}, Case{PI, {-1, 0, 0}}}) {
        MapParams params = {{-1000, -1000, 1000, 1000}, 0, {}};
        Environment* e = EnvCreate(&params);
        e->global.params.light.lightAngle = c.angle;
        EnvUpdate(e, nullptr, 0.0f, {0, 0, 0}, {1, 0, 0});
        MathVec3 d;
        EnvGetLightDirection(e, &d);
        EXPECT_NEAR(d.x, c.direction.x, 1e-6f) << c.angle;
        EXPECT_NEAR(d.y, c.direction.y, 1e-6f) << c.angle;
        EXPECT_NEAR(d.z, c.direction.z, 1e-6f) << c.angle;
        EnvDestroy(e);
    }
}

TEST(EnvLights, TheCameraLightTiltsSixtyDegreesOffTheView) {
    struct Case {
        MathVec3 view;
    };
    // Straight down and straight up have no rotation axis of their own.
    for (Case c : {Case{{1, 0, 0}}, Case{{0, 0.6f, 0.8f}}, Case{{0, 0, 1}}, Case{{0, 0, -1}}}) {
        MathVec3 d = EnvLightCameraDirection(c.view);
        ASSERT_FALSE(std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z));
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
        // 60 degrees off -view: the dot product with -view is cos 60.
        EXPECT_NEAR(-(d.x * c.view.x + d.y * c.view.y + d.z * c.view.z), 0.5f, 1e-5f);
    }
    // Looking along +x the light leans up (heights grow as z falls).
    MathVec3 d = EnvLightCameraDirection({1, 0, 0});
    EXPECT_NEAR(d.x, -0.5f, 1e-6f);
    EXPECT_NEAR(d.z, -std::sqrt(3.0f) / 2, 1e-6f);
}

TEST(EnvLights, OnlyZonesZeroToTwoExist) {
    MapParams params = {{-1000, -1000, 1000, 1000}, 0, {}};
    Environment* e = EnvCreate(&params);
    for (uint32_t zone : {1u, 2u, 0u}) EnvSelectLightZone(e, zone);
    EXPECT_DEATH(EnvSelectLightZone(e, 3), "No valid case for switch variable 'zone'");
    EnvDestroy(e);
}

}  // namespace
