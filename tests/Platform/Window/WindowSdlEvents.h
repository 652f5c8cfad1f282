// SDL events for tests of the window stand-in and of the input code above it: the headless
// drivers, and events pushed as a keyboard, a mouse or the window system would send them.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowTestHooks.h"

namespace SdlEvents {

// Before SDL starts: no display and no sound device is needed.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline void Key(HWindow window, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down, bool repeat = false) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowTestSdlWindowId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void WindowEvent(HWindow window, uint8_t event, int32_t data1 = 0, int32_t data2 = 0) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowTestSdlWindowId(window);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}

// An input-method daemon's pre-edit (text, the caret start code points in) and its commit.
inline void Editing(HWindow window, const char* text, int32_t start) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = WindowTestSdlWindowId(window);
    strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
    e.edit.start = start;
    SDL_PushEvent(&e);
}

inline void Text(HWindow window, const char* text) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowTestSdlWindowId(window);
    strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

// The pointer moved to a window pixel, then the left button pressed and released there.
inline void LeftClick(HWindow window, int32_t x, int32_t y) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowTestSdlWindowId(window);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    for (bool down : {true, false}) {
        memset(&e, 0, sizeof(e));
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowTestSdlWindowId(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// A virtual controller as SDL makes it: buttons and axes in SDL's game-controller order.
struct VirtualPad {
    int device;
    SDL_Joystick* joystick;
};

inline VirtualPad AttachPad() {
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* joystick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    // A released trigger is the bottom of its axis.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return {device, joystick};
}

inline void DetachPad(const VirtualPad& pad) {
    SDL_JoystickClose(pad.joystick);
    SDL_JoystickDetachVirtual(pad.device);
}

}  // namespace SdlEvents
