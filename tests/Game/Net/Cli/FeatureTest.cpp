/*
 * Checks that a feature number is turned into a name, looked up in the mission client's values and
 * given a default when no value is set. FEATURE_CASES pairs each number with its exact name and
 * default. The fake's values outlive a test, so both tests that read them clear them first.
 */
#include "Game/Net/Cli/Feature.h"

#include <gtest/gtest.h>

#include "support/CallLog.h"
#include "support/fakes/FakeMissionCli.h"

namespace {

struct FeatureCase {
    uint32_t feature;
    const char* name;
    bool defaultOn;
};
constexpr FeatureCase FEATURE_CASES[] = {
    {FEATURE_CAMERA_FOLLOWS_PLAYER, "CameraFollowsPlayer", false},
    {FEATURE_GAMEPAD, "Gamepad", true},
    {FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING, "Gamepad Auto-Target Switching", false},
    {FEATURE_MOBILE_HUD, "MobileHUD", false},
    {FEATURE_ON_SCREEN_KEYBOARD, "OnScreenKeyboard", true},
    {FEATURE_LARGEST_FONTS, "LargestFonts", true},
    {FEATURE_PLATFORM_NATIVE_LOGIN, "PlatformNativeLogin", true},
    {FEATURE_HD_UI, "HdUi", true},
    {FEATURE_ADVANCED_POST_PROCESSING, "AdvancedPostProcessing", true},
    {FEATURE_CHAR_SELF_FOUND_MODE, "CharSelfFoundMode", true},
};
// A new feature without a row here stops the build. Only the number of rows is compared, so a row
// entered twice would not be noticed.
static_assert(sizeof(FEATURE_CASES) / sizeof(FEATURE_CASES[0]) == FEATURES);

TEST(Feature, EachFeatureAsksForItsNameWithItsDefault) {
    FakeMissionCliClearValues();
    CallLogTake();
    for (const FeatureCase& c : FEATURE_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeatureIsEnabled(c.feature), c.defaultOn);
        // Taking the log also empties it for the next row, so each call is shown to make exactly
        // one lookup, with the default passed as 1 or 0.
        EXPECT_EQ(CallLogTake(), std::vector<std::string>{"MissionCliGetFeatureFlag(" + std::string(c.name) + "," +
                                                          (c.defaultOn ? "1" : "0") + ")"});
    }
}

TEST(Feature, ServerValuesOverrideTheDefaults) {
    FakeMissionCliClearValues();
    FakeMissionCliSetValue("HdUi", 0);
    FakeMissionCliSetValue("CameraFollowsPlayer", 1);
    FakeMissionCliSetValue("MobileHUD", 0x100);        // any non-zero value is on
    FakeMissionCliSetValue("Gamepad Auto-Target", 1);  // not the feature's name
    EXPECT_FALSE(FeatureIsEnabled(FEATURE_HD_UI));
    EXPECT_TRUE(FeatureIsEnabled(FEATURE_CAMERA_FOLLOWS_PLAYER));
    EXPECT_TRUE(FeatureIsEnabled(FEATURE_MOBILE_HUD));
    EXPECT_FALSE(FeatureIsEnabled(FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING));
    EXPECT_TRUE(FeatureIsEnabled(FEATURE_GAMEPAD));
    // The value goes from 0 to 7 between two calls, so an answer remembered from the first call
    // would fail here.
    FakeMissionCliSetValue("HdUi", 7);
    EXPECT_TRUE(FeatureIsEnabled(FEATURE_HD_UI));
}

TEST(FeatureDeathTest, NumbersPastTheTableAreFatal) {
    // FEATURES is one past the last valid number, the smallest that must be refused.
    EXPECT_DEATH(FeatureIsEnabled(FEATURES), "Assertion: feature < FEATURES\n");
}

}  // namespace
