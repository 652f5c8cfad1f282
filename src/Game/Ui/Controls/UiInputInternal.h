// What the gamepad settings' reader and their hand-over share.
#pragma once

#include "Base/Services/Profile.h"
#include "Game/Ui/Controls/UiInput.h"

constexpr UiGamepadSettings UI_GAMEPAD_DEFAULTS = {
    0.70710677f,  // cos 45 degrees
    0.5f,        10000.0f, 40, 14, {1, 1, 1}, {0.05f, 0.05f}, 0.8f, 0.3f, 1.0f, 0.2f, 3.0f, {3, 0.75f, 6, 1.25f, 1},
};

// A five-value key of the unnamed section, taken only when it has exactly five values, each
// within bounds (false otherwise; out is then untouched).
bool UiGamepadReadFive(HProfile profile, const char16_t* key, float* out);
