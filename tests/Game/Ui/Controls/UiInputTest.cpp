/*
 * Checks the mapping from key codes to glyph indexes, the reading of gamepad settings from profile
 * text, and the small conversions for speed and swipe values. The settings tests feed text lines
 * through Read, which parses them into a temporary profile and returns a plain struct to compare.
 */
#include "Game/Ui/Controls/UiInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Base/Services/Profile.h"
#include "Engine/Controls/CtlTracker.h"

// Key glyph indexes and the gamepad settings file, read from profile text.

namespace {

// The byte order mark goes in front as in a UTF-16 file, and the size passed counts char16_t units
// including it. The profile is closed before the return, so only the filled struct leaves.
UiGamepadSettings Read(const std::u16string& body) {
    std::u16string text = u"\xfeff" + body;
    HProfile p = ProfileCreate();
    ProfileParseText(p, text.c_str(), (uint32_t)text.size());
    UiGamepadSettings s;
    UiGamepadReadSettings(p, &s);
    HandleClose(HandleOf(p));
    return s;
}

}  // namespace

TEST(UiInput, KeyGlyphIndexes) {
    // Digits start at '1' with glyph 0, and '0' comes last with 9. Codes 95 to 104 repeat this
    // with the zero first: 95 gives 9, 96 gives 0 and 104 gives 8.
    struct Case {
        uint32_t key;
        int32_t want;  // -1: no glyph
    } cases[] = {{'1', 0},  {'9', 8}, {'0', 9}, {95, 9},  {96, 0},  {104, 8},
                 {105, -1}, {32, 10}, {43, 21}, {44, -1}, {31, -1}, {'A', -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        uint32_t index = 99;
        EXPECT_EQ(UiInputKeyGlyphIndex(c.key, &index), c.want >= 0);
        if (c.want >= 0) {
            EXPECT_EQ(index, (uint32_t)c.want);
        }
    }
}

TEST(UiGamepad, FileValuesReplaceTheBuiltInOnes) {
    UiGamepadSettings s = Read(
        u"GamepadAutorunCancelAngle=60\r\nGamepadCursorSpeeds=0.5,2,4\r\nGamepadCursorDiameter=64\r\n"
        u"GamepadFlickTimeout=0.5\r\nGameViewSwipeZoneUnitConfig=1,2,3,4,5\r\n");
    // The file holds degrees but the struct holds the cosine: 60 degrees gives 0.5.
    EXPECT_NEAR(s.autorunCancelCos, 0.5f, 1e-6f);
    EXPECT_EQ(s.cursorSpeeds[0], 0.5f);
    EXPECT_EQ(s.cursorSpeeds[2], 4.0f);
    EXPECT_EQ(s.cursorDiameter, 64u);
    EXPECT_EQ(s.flickTimeout, 0.5f);
    EXPECT_EQ(s.swipeZone[4], 5.0f);
    // Untouched keys keep the built-in values.
    EXPECT_EQ(s.cursorOverlaySize, 14u);
    EXPECT_EQ(s.cursorDeadzone[1], 0.05f);
}

// A value out of its key's bounds, or no number, keeps the built-in value; a five-value key
// with four values is ignored.
TEST(UiGamepad, BadValuesKeepTheBuiltInOnes) {
    UiGamepadSettings s = Read(
        u"GamepadCursorDiameter=100000\r\nGamepadCursorOverlaySize=0\r\nGamepadCursorSpeeds=1,-3,nan\r\n"
        u"GamepadCursorXDeadzone=1.5\r\nGamepadCursorAccelerationTime=inf\r\nGamepadFlickThreshold=abc\r\n"
        u"GamepadAutorunCancelAngle=720\r\nGameViewSwipeZoneUnitConfig=9,9,9,9\r\n");
    EXPECT_EQ(s.cursorDiameter, 40u);
    EXPECT_EQ(s.cursorOverlaySize, 14u);
    EXPECT_EQ(s.cursorSpeeds[0], 1.0f);
    EXPECT_EQ(s.cursorSpeeds[1], 1.0f);
    EXPECT_EQ(s.cursorSpeeds[2], 1.0f);
    EXPECT_EQ(s.cursorDeadzone[0], 0.05f);
    EXPECT_EQ(s.cursorAccelerationTime, 0.5f);
    EXPECT_EQ(s.flickThreshold, 0.8f);
    // The built-in angle is 45 degrees. Had 720 been accepted, the cosine would be 1.
    EXPECT_NEAR(s.autorunCancelCos, std::cos(45.0f * 3.14159265f / 180.0f), 1e-6f);
    const float swipe[5] = {3, 0.75f, 6, 1.25f, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.swipeZone[i], swipe[i]);
}

TEST(UiGamepad, SpeedPreference) {
    // A preference is the speed in hundredths plus 1: 1.0 is 101, and 0.254 gives 25 + 1 = 26.
    EXPECT_EQ(UiGamepadPrefToSpeed(101), 1.0f);
    EXPECT_EQ(UiGamepadSpeedToPref(1.0f), 101u);
    EXPECT_EQ(UiGamepadSpeedToPref(0.254f), 26u);
    CtlSwipeUnitConfig config;
    const float five[5] = {1, 2, 3, 4, 5};
    // The five values are not in the struct's order of use: the first is the small screen's
    // inches, the fourth the large screen's unit and the last the threshold.
    UiConvertSwipeConfig(five, &config);
    EXPECT_EQ(config.threshold, 5.0f);
    EXPECT_EQ(config.smallScreenInches, 1.0f);
    EXPECT_EQ(config.largeScreenUnit, 4.0f);
    EXPECT_EQ(config.valid, 1u);
}
