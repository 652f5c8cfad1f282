#include <cmath>
#include <numbers>

#include "Base/Rtl/Log.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Controls/UiInputInternal.h"

// The gamepad settings file comes from the data archive: every value is checked against the
// bounds of its key before it is used, and one out of bounds (or no number) keeps the
// built-in value, so a damaged file cannot stall the cursor, divide by zero or size a cursor
// texture past reason.

namespace {

// One key of the file: where it goes, how many values, its built-in value and its bounds.
struct PadKey {
    const char16_t* name;
    float UiGamepadSettings::*field;        // or null for an array field
    float* (*array)(UiGamepadSettings* s);  // the array's first element
    uint32_t count;
    float lo, hi;
};

float* Speeds(UiGamepadSettings* s) { return s->cursorSpeeds; }

// Bounds: what the cursor, flick and touch code can use sensibly; a cursor side is a
// texture side (at most 512).
constexpr PadKey UI_PAD_KEYS[] = {
    {u"GamepadCursorAccelerationTime", &UiGamepadSettings::cursorAccelerationTime, nullptr, 1, 0.0f, 60.0f},
    {u"GamepadCursorMaxSnapArea", &UiGamepadSettings::cursorMaxSnapArea, nullptr, 1, 0.0f, 1.0e7f},
    {u"GamepadCursorSpeeds", nullptr, Speeds, 3, 0.0f, 100.0f},
    {u"GamepadFlickThreshold", &UiGamepadSettings::flickThreshold, nullptr, 1, 0.0f, 1.0f},
    {u"GamepadFlickTimeout", &UiGamepadSettings::flickTimeout, nullptr, 1, 0.0f, 10.0f},
    {u"TouchSynthMouseDeltaScale", &UiGamepadSettings::touchSynthMouseDeltaScale, nullptr, 1, 0.0f, 100.0f},
    {u"GameViewTapHoldTime", &UiGamepadSettings::tapHoldTime, nullptr, 1, 0.0f, 10.0f},
    {u"GameViewTapDragDistance", &UiGamepadSettings::tapDragDistance, nullptr, 1, 0.0f, 1000.0f},
};
constexpr float UI_PAD_DEADZONE_MAX = 0.95f;
constexpr float UI_PAD_SWIPE_MAX = 1000.0f;
constexpr uint32_t UI_PAD_CURSOR_MAX = 512;

bool InBounds(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void Refused(const char16_t* key, uint32_t index) {
    LogMsg(LOG_ERROR, u"Gamepad settings: value %u of %s is out of bounds; the built-in value stays", index, key);
}

// The value at index when present and within bounds; else def (logged when present).
float ReadFloat(HProfile p, const char16_t* key, uint32_t index, float def, float lo, float hi) {
    if (index >= ProfileGetValueCount(p, u"", key)) return def;
    float v = ProfileGetFloat(p, u"", key, NAN, index);
    if (InBounds(v, lo, hi)) return v;
    Refused(key, index);
    return def;
}

uint32_t ReadSide(HProfile p, const char16_t* key, uint32_t def) {
    float v = ReadFloat(p, key, 0, (float)def, 1.0f, (float)UI_PAD_CURSOR_MAX);
    return (uint32_t)v;
}

}  // namespace

bool UiGamepadReadFive(HProfile p, const char16_t* key, float* out) {
    if (ProfileGetValueCount(p, u"", key) != 5) return false;
    float v[5];
    for (uint32_t i = 0; i < 5; ++i) {
        v[i] = ProfileGetFloat(p, u"", key, NAN, i);
        if (!InBounds(v[i], 0.0f, UI_PAD_SWIPE_MAX)) {
            Refused(key, i);
            return false;
        }
    }
    for (uint32_t i = 0; i < 5; ++i) out[i] = v[i];
    return true;
}

void UiGamepadReadSettings(HProfile p, UiGamepadSettings* out) {
    const UiGamepadSettings& d = UI_GAMEPAD_DEFAULTS;
    *out = d;
    float angle = ReadFloat(p, u"GamepadAutorunCancelAngle", 0, 45.0f, 0.0f, 180.0f);
    out->autorunCancelCos = cosf(angle * std::numbers::pi_v<float> / 180.0f);
    for (const PadKey& k : UI_PAD_KEYS) {
        if (k.field) {
            out->*k.field = ReadFloat(p, k.name, 0, d.*k.field, k.lo, k.hi);
            continue;
        }
        UiGamepadSettings builtIn = d;
        float* values = k.array(out);
        const float* defs = k.array(&builtIn);
        for (uint32_t i = 0; i < k.count; ++i) values[i] = ReadFloat(p, k.name, i, defs[i], k.lo, k.hi);
    }
    out->cursorDiameter = ReadSide(p, u"GamepadCursorDiameter", d.cursorDiameter);
    out->cursorOverlaySize = ReadSide(p, u"GamepadCursorOverlaySize", d.cursorOverlaySize);
    out->cursorDeadzone[0] = ReadFloat(p, u"GamepadCursorXDeadzone", 0, d.cursorDeadzone[0], 0.0f, UI_PAD_DEADZONE_MAX);
    out->cursorDeadzone[1] = ReadFloat(p, u"GamepadCursorYDeadzone", 0, d.cursorDeadzone[1], 0.0f, UI_PAD_DEADZONE_MAX);
    UiGamepadReadFive(p, u"GameViewSwipeZoneUnitConfig", out->swipeZone);
}
