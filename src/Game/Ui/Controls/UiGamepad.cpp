/*
 * Holds the built-in gamepad bindings and turns a settings file into calls on the frame system and
 * the controls. The two jobs are separate: the bindings come from constant tables, while a load
 * reads a profile into s_settings, closes it and then hands the values on. The getters read that
 * same record, so before a load they return the built-in values.
 */
#include <cmath>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlTracker.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTouch.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Controls/UiInputInternal.h"

// The built-in gamepad bindings, and the gamepad settings handed to the frame system and the
// scrolling views (the file itself is read in UiGamepadFile.cpp).

namespace {

constexpr uint32_t UI_PREF_VALUE_GAMEPAD_CURSOR_SPEED = 41;

// Three modifier pages of 21 buttons: {key, tap key, hold key}; unlisted buttons are zero.
constexpr FrameGamepadBinding UI_PAD_PAGES[OS_GAMEPAD_MODIFIER_COUNT][GAMEPAD_BUTTON_COUNT] = {
    {{0, 0, 0},     {128, 0, 0},   {302, 0, 0}, {311, 0, 0}, {309, 0, 0}, {303, 0, 0}, {140, 0, 0},
     {0, 306, 147}, {0, 305, 147}, {307, 0, 0}, {308, 0, 0}, {183, 0, 0}, {312, 0, 0}, {0, 202, 188},
     {304, 0, 0},   {0, 203, 160}, {317, 0, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0}},
    {{0, 0, 0},   {164, 0, 0},   {165, 0, 0}, {166, 0, 0}, {167, 0, 0}, {136, 0, 0}, {161, 0, 0},
     {0, 0, 0},   {0, 0, 0},     {0, 0, 0},   {0, 0, 0},   {183, 0, 0}, {207, 0, 0}, {0, 159, 0},
     {316, 0, 0}, {0, 160, 253}, {315, 0, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0}},
    {{0, 0, 0},   {168, 0, 0}, {169, 0, 0}, {170, 0, 0}, {171, 0, 0}, {0, 0, 0},   {0, 0, 0},
     {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {183, 0, 0}, {206, 0, 0}, {310, 0, 0},
     {182, 0, 0}, {142, 0, 0}, {143, 0, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0}},
};
// All three pages share this axis table; only their buttons differ.
constexpr uint32_t UI_PAD_AXES[GAMEPAD_AXIS_COUNT] = {1, 2, 0, 0, 0, 0};
// One key per page, in page order. Page 0 needs none; 307 and 308 are what buttons 9 and 10 send
// on page 0, so changing those bindings there means changing this table too.
constexpr uint32_t UI_PAD_MODIFIERS[OS_GAMEPAD_MODIFIER_COUNT] = {0, 307, 308};

UiGamepadSettings s_settings = UI_GAMEPAD_DEFAULTS;

void FileName(const char16_t* path, char16_t* out, uint32_t chars) {
    uint32_t stream = 0;
    // An archive path holds an id rather than readable text, so the log shows the id in hex: 42
    // becomes 0x00002a.
    if (uint32_t id = ExtractArchiveFileId(path, &stream)) {
        char name[16];
        snprintf(name, sizeof(name), "%#08x", id);
        uint32_t i = 0;
        for (; name[i] && i + 1 < chars; ++i) out[i] = (char16_t)name[i];
        out[i] = 0;
        return;
    }
    uint32_t i = 0;
    // A long path is cut to chars - 1 characters, which leaves room for the terminator; chars must
    // be at least 1.
    for (; path[i] && i + 1 < chars; ++i) out[i] = path[i];
    out[i] = 0;
}

}  // namespace

void UiInputSetDefaultGamepadBindings() {
    for (uint32_t page = 0; page < OS_GAMEPAD_MODIFIER_COUNT; ++page)
        FrameGamepadSetBindingPage(page, GAMEPAD_BUTTON_COUNT, UI_PAD_PAGES[page], GAMEPAD_AXIS_COUNT, UI_PAD_AXES);
    FrameGamepadSetModifierKeys(OS_GAMEPAD_MODIFIER_COUNT, UI_PAD_MODIFIERS);
}

void UiGamepadLoadSettings(const char16_t* path) {
    HProfile profile = ProfileCreate();
    if (!ProfileAddFile(profile, path)) {
        char16_t name[64];
        FileName(path, name, 64);
        LogMsg(LOG_ERROR, u"Frame: Failed to load form file %s", name);
        HandleClose(HandleOf(profile));
        return;
    }
    // The reader starts from the defaults, so a key absent from this file returns to its built-in
    // value instead of keeping one from an earlier load.
    UiGamepadReadSettings(profile, &s_settings);
    float five[5];
    // Must run before the profile closes. The array is filled only on success, hence the flag that
    // guards its use below.
    const bool swipe = UiGamepadReadFive(profile, u"CtlViewSwipeUnitConfig", five);
    HandleClose(HandleOf(profile));

    const MathVec2 deadzones = {s_settings.cursorDeadzone[0], s_settings.cursorDeadzone[1]};
    FrameGamepadSetDeadzones(&deadzones);
    // A stored preference wins over the file: 151 gives 1.5, while 0 falls back to the middle
    // speed.
    uint32_t pref = PrGetValue(UI_PREF_VALUE_GAMEPAD_CURSOR_SPEED);
    float speed = pref ? UiGamepadPrefToSpeed(pref) : s_settings.cursorSpeeds[1];
    float time = s_settings.cursorAccelerationTime;
    // Acceleration is speed over time, 1 / 0.5 = 2 with the defaults. A time of 0 is within its
    // bounds, so it passes 0 instead of dividing.
    FrameGamepadSetCursorSpeed(speed, time > 0.0f ? speed / time : 0.0f);
    FrameGamepadSetFlickParams(s_settings.flickThreshold, s_settings.flickTimeout, s_settings.cursorMaxSnapArea);
    // The reader kept every value within its key's bounds (none negative), so the
    // frame system's and the controls' own checks hold for whatever the file said.
    FrameSetTouchLookSpeed(s_settings.touchSynthMouseDeltaScale);
    CtlSetTapThresholds(s_settings.tapHoldTime, s_settings.tapDragDistance);
    if (swipe) {
        CtlSwipeUnitConfig config;
        UiConvertSwipeConfig(five, &config);
        CtlSetSwipeUnitConfig(&config);
    }
}

// Points at the live record, which a later load changes in place.
const UiGamepadSettings* UiGamepadGetSettings() { return &s_settings; }

// The added 1 keeps 0 free to mean default: 1.25 is stored as 126 and a speed of 0 as 1.
uint32_t UiGamepadSpeedToPref(float speed) { return (uint32_t)lroundf(speed * 100.0f) + 1; }
// Test for 0 first, as the loader does; here it would give -0.01.
float UiGamepadPrefToSpeed(uint32_t value) { return (float)((int32_t)value - 1) / 100.0f; }
float UiGamepadGetDefaultSpeed() { return s_settings.cursorSpeeds[1]; }

void UiConvertSwipeConfig(const float* five, CtlSwipeUnitConfig* out) {
    *out = {five[4], five[0], five[1], five[2], five[3], 1};
}
