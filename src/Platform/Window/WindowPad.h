// Game controllers of the window stand-in, on SDL2's game controllers. Up to four are read
// by slot, in the record and bit layout of the Windows controller API, so the code above
// applies its own scaling and dead zones. A controller takes the first free slot when it is
// plugged in and keeps it until it is unplugged; plugging and unplugging also arrive as
// WM_DEVICECHANGE messages. The window thread only.
// Not here: rumble, the guide button, battery state, other joysticks.
#pragma once

#include <cstdint>

constexpr uint32_t WINDOW_PADS = 4;

// Button bits of WindowPadState::buttons.
constexpr uint16_t WINDOW_PAD_DPAD_UP = 0x0001;
constexpr uint16_t WINDOW_PAD_DPAD_DOWN = 0x0002;
constexpr uint16_t WINDOW_PAD_DPAD_LEFT = 0x0004;
constexpr uint16_t WINDOW_PAD_DPAD_RIGHT = 0x0008;
constexpr uint16_t WINDOW_PAD_START = 0x0010;
constexpr uint16_t WINDOW_PAD_BACK = 0x0020;
constexpr uint16_t WINDOW_PAD_LEFT_THUMB = 0x0040;
constexpr uint16_t WINDOW_PAD_RIGHT_THUMB = 0x0080;
constexpr uint16_t WINDOW_PAD_LEFT_SHOULDER = 0x0100;
constexpr uint16_t WINDOW_PAD_RIGHT_SHOULDER = 0x0200;
constexpr uint16_t WINDOW_PAD_A = 0x1000;
constexpr uint16_t WINDOW_PAD_B = 0x2000;
constexpr uint16_t WINDOW_PAD_X = 0x4000;
constexpr uint16_t WINDOW_PAD_Y = 0x8000;

struct WindowPadState {
    uint16_t buttons;     // WINDOW_PAD_*
    uint8_t leftTrigger;  // 0 released to 255 fully pulled
    uint8_t rightTrigger;
    int16_t thumbLX;  // -32768 to 32767; y is positive upwards
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};

// Starts the controller subsystem on the first call; later calls give the first answer.
// False when the system has no controller support.
bool WindowPadInit();
// The state of the controller in a slot as of the last message pump; false, with the state
// zeroed, when no controller is in the slot (or the slot is 4 or above).
bool WindowPadRead(uint32_t slot, WindowPadState* state);
