// Key glyphs and gamepad settings: the small pictures of the key or gamepad button bound to
// an action, the built-in gamepad bindings handed to the frame system at the UI start, and
// the gamepad settings file that tunes the gamepad cursor, flicks and touch gestures.
// Interactive thread only; the glyph image lists are made on first use and freed at the UI
// stop (UiInputFreeGlyphs).
#pragma once

#include <cstdint>

#include "Base/Services/Profile.h"
#include "Engine/Frame/FrameImageList.h"

// --- Glyphs ------------------------------------------------------------------------------

// Whether key has a glyph. While the gamepad drives the interface the key's gamepad binding
// is looked up (kind 2, the family's gamepad list); else the first physical key remapped to
// key (kind 1, the key-glyph list). Without a glyph: false, a null list and index 0. The
// optional outs get the physical key, the binding's button and the kind.
bool UiInputGetKeyGlyph(uint32_t key, HFrameImageList* list, uint32_t* index, uint32_t* osKey, uint32_t* button,
                        uint32_t* kind);
// The gamepad glyph of a button (0 to 20; fatal past) of the current family.
void UiInputGetButtonGlyph(uint32_t button, HFrameImageList* list, uint32_t* index);
// 0 without an active gamepad, else 1 or 2.
uint32_t UiInputGetGamepadFamily();
// The key-glyph index of a physical key code; false for a key without one.
bool UiInputKeyGlyphIndex(uint32_t osKey, uint32_t* index);
void UiInputFreeGlyphs();

// --- Gamepad bindings and settings --------------------------------------------------------

// Hands the frame system the three built-in binding pages, their axes and the modifier keys.
void UiInputSetDefaultGamepadBindings();

struct UiGamepadSettings {
    float autorunCancelCos;
    float cursorAccelerationTime;
    float cursorMaxSnapArea;
    uint32_t cursorDiameter;
    uint32_t cursorOverlaySize;
    float cursorSpeeds[3];
    float cursorDeadzone[2];
    float flickThreshold;
    float flickTimeout;
    float touchSynthMouseDeltaScale;
    float tapHoldTime;
    float tapDragDistance;
    float swipeZone[5];
};

// Reads the settings file (a path or an archive file id path) and hands its values to the
// frame system and the scrolling views. A file that does not open is logged and leaves the
// record as it was; a value outside its key's bounds (or not a number) is logged and the
// built-in value stays.
void UiGamepadLoadSettings(const char16_t* path);
// The same from a profile already read (the fuzz target's road, no frame system needed:
// nothing is handed on).
void UiGamepadReadSettings(HProfile profile, UiGamepadSettings* out);
const UiGamepadSettings* UiGamepadGetSettings();

// The preference GamepadCursorSpeed stores a speed as round(speed x 100) + 1; 0 means the
// default speed (the settings' middle one).
uint32_t UiGamepadSpeedToPref(float speed);
float UiGamepadPrefToSpeed(uint32_t value);
float UiGamepadGetDefaultSpeed();

// {a, b, c, d, e} -> {e, a, b, c, d, valid 1}.
struct CtlSwipeUnitConfig;
void UiConvertSwipeConfig(const float* five, CtlSwipeUnitConfig* out);

constexpr uint32_t GAMEPAD_FAMILY_NONE = 0;
constexpr uint32_t GAMEPAD_FAMILY_COUNT = 3;
