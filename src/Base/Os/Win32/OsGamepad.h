// Gamepads: up to four game controllers, read as normalised stick positions, trigger
// values and a button word in the program's own bit layout. The event loop polls them once
// per frame; the network client counts the connected ones for its system report. The game
// thread only. A machine without controller support reads every pad as absent.
#pragma once

#include <cstdint>

constexpr uint32_t OS_INPUT_MAX_GAMEPADS = 4;

// Bits of OsInputGamepad::buttons; bit 0 is never set.
constexpr uint32_t OS_INPUT_PAD_A = 1u << 1;
constexpr uint32_t OS_INPUT_PAD_B = 1u << 2;
constexpr uint32_t OS_INPUT_PAD_X = 1u << 3;
constexpr uint32_t OS_INPUT_PAD_Y = 1u << 4;
constexpr uint32_t OS_INPUT_PAD_START = 1u << 5;
constexpr uint32_t OS_INPUT_PAD_BACK = 1u << 6;
constexpr uint32_t OS_INPUT_PAD_LEFT_SHOULDER = 1u << 7;
constexpr uint32_t OS_INPUT_PAD_RIGHT_SHOULDER = 1u << 8;
constexpr uint32_t OS_INPUT_PAD_LEFT_TRIGGER = 1u << 9;  // any pull at all
constexpr uint32_t OS_INPUT_PAD_RIGHT_TRIGGER = 1u << 10;
constexpr uint32_t OS_INPUT_PAD_LEFT_STICK = 1u << 11;  // the stick pressed in
constexpr uint32_t OS_INPUT_PAD_RIGHT_STICK = 1u << 12;
constexpr uint32_t OS_INPUT_PAD_DOWN = 1u << 13;
constexpr uint32_t OS_INPUT_PAD_LEFT = 1u << 14;
constexpr uint32_t OS_INPUT_PAD_UP = 1u << 15;
constexpr uint32_t OS_INPUT_PAD_RIGHT = 1u << 16;

// One read. Sticks run -1 to 1 (y up) and read 0 inside the dead zone; triggers 0 to 1.
struct OsInputGamepad {
    float leftX;
    float leftY;
    float rightX;
    float rightY;
    float leftTrigger;
    float rightTrigger;
    uint32_t buttons;
};

// 2 when the system has controller support, 1 when it has none; starts it on first use.
// An index of 4 or more is fatal ("index < OS_INPUT_MAX_GAMEPADS").
uint32_t OsInputGamepadState(uint32_t index);
// True and the pad's state when a controller is connected at that index; false (state
// zeroed) when none is, or without controller support. Fatal index as above.
bool OsInputGamepadRead(uint32_t index, OsInputGamepad* state);
