/*
 * Keeps plugged-in controllers in a fixed slot table and converts their SDL state into
 * Windows-style records. WindowPadInit starts SDL's controller subsystem and fills the table,
 * PadSync refreshes it when the pump sees a controller come or go, and WindowPadRead converts one
 * slot. They share s_pads and s_state without a lock; until s_state is 1 the sync does nothing and
 * reads fail.
 */
#include "Platform/Window/WindowPad.h"

#include <cstring>

#include "Platform/Window/WindowInternal.h"

// Controllers sit in four slots as the Windows controller API numbers them. SDL keeps a
// controller's state current as the pump runs; a read copies it in that API's layout.

namespace {

struct PadSlot {
    SDL_GameController* controller;
    SDL_JoystickID id;
};

PadSlot s_pads[WINDOW_PADS];
int s_state;  // 0 not tried, 1 running, 2 failed

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};

constexpr ButtonBit BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, WINDOW_PAD_A},
    {SDL_CONTROLLER_BUTTON_B, WINDOW_PAD_B},
    {SDL_CONTROLLER_BUTTON_X, WINDOW_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, WINDOW_PAD_Y},
    {SDL_CONTROLLER_BUTTON_BACK, WINDOW_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_START, WINDOW_PAD_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, WINDOW_PAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, WINDOW_PAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, WINDOW_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, WINDOW_PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, WINDOW_PAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, WINDOW_PAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, WINDOW_PAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, WINDOW_PAD_DPAD_RIGHT},
};

// The controller pointer is tested first because an unused slot starts with id 0, which is also a
// valid SDL instance id.
bool Opened(SDL_JoystickID id) {
    for (const PadSlot& p : s_pads)
        if (p.controller && p.id == id) return true;
    return false;
}

// SDL's triggers run 0 to 32767; the Windows API's 0 to 255.
uint8_t TriggerByte(int16_t value) { return value <= 0 ? 0 : (uint8_t)(((int32_t)value * 255 + 16383) / 32767); }

// SDL's y axes grow downwards, the Windows API's upwards; the bitwise complement maps
// -32768..32767 onto 32767..-32768 exactly.
int16_t Upwards(int16_t value) { return (int16_t)~value; }

}  // namespace

void IWindow::PadSync() {
    if (s_state != 1) return;
    // Detached controllers go first, so a slot freed here can take a newcomer in the same call.
    for (PadSlot& p : s_pads) {
        if (p.controller && !SDL_GameControllerGetAttached(p.controller)) {
            SDL_GameControllerClose(p.controller);
            p = PadSlot{nullptr, -1};
        }
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Skipping ids already in the table lets the sync run repeatedly without giving one
        // controller two slots.
        if (id < 0 || Opened(id)) continue;
        PadSlot* free = nullptr;
        for (PadSlot& p : s_pads)
            if (!p.controller && !free) free = &p;
        if (!free) break;
        // When opening fails, the slot stays free for the next device.
        if (SDL_GameController* controller = SDL_GameControllerOpen(i)) *free = PadSlot{controller, id};
    }
}

bool WindowPadInit() {
    if (!s_state) {
        IWindow::SetHints();
        IWindow::CLibraryThreadName name;
        s_state = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : 2;
        // Picks up controllers that are already plugged in; s_state must be set before this, or
        // the sync returns at once.
        IWindow::PadSync();
    }
    return s_state == 1;
}

bool WindowPadRead(uint32_t slot, WindowPadState* state) {
    memset(state, 0, sizeof(*state));
    if (slot >= WINDOW_PADS || s_state != 1) return false;
    SDL_GameController* c = s_pads[slot].controller;
    // Covers a controller unplugged since the last sync, whose slot is still filled.
    if (!c || !SDL_GameControllerGetAttached(c)) return false;
    for (const ButtonBit& b : BUTTONS)
        if (SDL_GameControllerGetButton(c, b.button)) state->buttons |= b.bit;
    // Rounds to the nearest step: 16384 gives (16384 * 255 + 16383) / 32767 = 128.
    state->leftTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    // A centred stick reads 0 from SDL, so the y axes rest at -1 while the x axes rest at 0.
    state->thumbLY = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumbRY = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}
