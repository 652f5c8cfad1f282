// Client feature switches: features the game server can turn on and off without a new
// build, through the table of named values it sends to the mission client. A feature the
// server has not named keeps its built-in default. Game thread, as the mission client.
#pragma once

#include <cstdint>

enum Feature : uint32_t {
    FEATURE_CAMERA_FOLLOWS_PLAYER,          // "CameraFollowsPlayer", off
    FEATURE_GAMEPAD,                        // "Gamepad", on
    FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING,  // "Gamepad Auto-Target Switching", off
    FEATURE_MOBILE_HUD,                     // "MobileHUD", off
    FEATURE_ON_SCREEN_KEYBOARD,             // "OnScreenKeyboard", on
    FEATURE_LARGEST_FONTS,                  // "LargestFonts", on
    FEATURE_PLATFORM_NATIVE_LOGIN,          // "PlatformNativeLogin", on
    FEATURE_HD_UI,                          // "HdUi", on
    FEATURE_ADVANCED_POST_PROCESSING,       // "AdvancedPostProcessing", on
    FEATURE_CHAR_SELF_FOUND_MODE,           // "CharSelfFoundMode", on
    FEATURES
};

// Whether the feature is on: the server's value under the feature's name, any non-zero
// value meaning on, else its default. Fatal: a number from FEATURES on
// ("feature < FEATURES").
bool FeatureIsEnabled(uint32_t feature);
