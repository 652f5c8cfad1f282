// Input from the operating system: key states, and the shell the program returns to.
// The game thread reads them.
#pragma once

#include <cstdint>

// Key ids of the input layer that the asynchronous key state answers for.
enum OsInputKey : uint32_t {
    OS_INPUT_KEY_ALT = 0,
    OS_INPUT_KEY_CTRL = 1,
    OS_INPUT_KEY_SHIFT = 2,
    OS_INPUT_KEY_SPACE = 21,
    OS_INPUT_KEY_RIGHT = 30,
};

// For Alt, Ctrl, Shift, Space and Right; any other key is fatal.
bool OsInputIsKeyDownAsync(uint32_t key);

// Opens the media-centre shell after the game, where the system has one.
int OsLaunchMediaCenter();
