#include "Base/Os/Win32/OsGamepad.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/WindowPad.h"

// Raw controller values become the program's: sticks through a radial dead zone that keeps
// the direction and rescales what lies beyond it to the full range, triggers to 0..1 and
// the buttons into the program's bit layout.

namespace {

constexpr float DEAD_ZONE = 0.24f;
constexpr float DEAD_ZONE_SQUARED = 0.0576f;

struct ButtonMap {
    uint16_t pad;
    uint32_t bit;
};

constexpr ButtonMap BUTTON_MAP[] = {
    {WINDOW_PAD_A, OS_INPUT_PAD_A},
    {WINDOW_PAD_B, OS_INPUT_PAD_B},
    {WINDOW_PAD_X, OS_INPUT_PAD_X},
    {WINDOW_PAD_Y, OS_INPUT_PAD_Y},
    {WINDOW_PAD_START, OS_INPUT_PAD_START},
    {WINDOW_PAD_BACK, OS_INPUT_PAD_BACK},
    {WINDOW_PAD_LEFT_SHOULDER, OS_INPUT_PAD_LEFT_SHOULDER},
    {WINDOW_PAD_RIGHT_SHOULDER, OS_INPUT_PAD_RIGHT_SHOULDER},
    {WINDOW_PAD_LEFT_THUMB, OS_INPUT_PAD_LEFT_STICK},
    {WINDOW_PAD_RIGHT_THUMB, OS_INPUT_PAD_RIGHT_STICK},
    {WINDOW_PAD_DPAD_DOWN, OS_INPUT_PAD_DOWN},
    {WINDOW_PAD_DPAD_LEFT, OS_INPUT_PAD_LEFT},
    {WINDOW_PAD_DPAD_UP, OS_INPUT_PAD_UP},
    {WINDOW_PAD_DPAD_RIGHT, OS_INPUT_PAD_RIGHT},
};

bool s_loaded;
bool s_available;

// -32768 gives -1 and 32767 gives +1.
float Normalise(int16_t v) { return ((float)v + 0.5f) / 32767.5f; }

float Clamp(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }

void Stick(int16_t rawX, int16_t rawY, float* outX, float* outY) {
    float x = Normalise(rawX), y = Normalise(rawY);
    float square = x * x + y * y;
    if (square > -DEAD_ZONE_SQUARED && square < DEAD_ZONE_SQUARED) {
        *outX = *outY = 0.0f;
        return;
    }
    float m = sqrtf(square);
    // The strength is capped before it scales the direction, so a corner reads on the circle.
    float strength = ((m < 1.0f ? m : 1.0f) - DEAD_ZONE) / (1.0f - DEAD_ZONE);
    *outX = Clamp(x / m * strength);
    *outY = Clamp(y / m * strength);
}

bool Available() {
    if (!s_loaded) {
        s_available = WindowPadInit();
        s_loaded = true;
    }
    return s_available;
}

}  // namespace

uint32_t OsInputGamepadState(uint32_t index) {
    ASSERT(index < OS_INPUT_MAX_GAMEPADS);
    return Available() ? 2 : 1;
}

bool OsInputGamepadRead(uint32_t index, OsInputGamepad* state) {
    ASSERT(index < OS_INPUT_MAX_GAMEPADS);
    MemZero(state, sizeof(*state));
    WindowPadState pad;
    if (!Available() || !WindowPadRead(index, &pad)) return false;
    Stick(pad.thumbLX, pad.thumbLY, &state->leftX, &state->leftY);
    Stick(pad.thumbRX, pad.thumbRY, &state->rightX, &state->rightY);
    state->leftTrigger = pad.leftTrigger / 255.0f;
    state->rightTrigger = pad.rightTrigger / 255.0f;
    for (const ButtonMap& b : BUTTON_MAP)
        if (pad.buttons & b.pad) state->buttons |= b.bit;
    if (pad.leftTrigger) state->buttons |= OS_INPUT_PAD_LEFT_TRIGGER;
    if (pad.rightTrigger) state->buttons |= OS_INPUT_PAD_RIGHT_TRIGGER;
    return true;
}
