/*
 * Turns a feature number into a row of a fixed table and asks the mission client for the value
 * under that row's name, falling back on the row's default.
 */
#include "Game/Net/Cli/Feature.h"

#include "Base/Rtl/Err.h"
#include "Game/Net/Cli/FeatureValue.h"

namespace {

struct FeatureRow {
    const char* name;  // as the server names it
    bool defaultOn;
};

// The feature number is the index, so rows keep the order of the Feature enum; the assert below
// checks only their count.
constexpr FeatureRow FEATURE_ROWS[] = {
    {"CameraFollowsPlayer", false},
    {"Gamepad", true},
    {"Gamepad Auto-Target Switching", false},
    {"MobileHUD", false},
    {"OnScreenKeyboard", true},
    {"LargestFonts", true},
    {"PlatformNativeLogin", true},
    {"HdUi", true},
    {"AdvancedPostProcessing", true},
    {"CharSelfFoundMode", true},
};
static_assert(arrsize(FEATURE_ROWS) == FEATURES, "one row per feature");

}  // namespace

bool FeatureIsEnabled(uint32_t feature) {
    ASSERT(feature < FEATURES);
    return MissionCliGetFeatureFlag(FEATURE_ROWS[feature].name, FEATURE_ROWS[feature].defaultOn) != 0;
}
