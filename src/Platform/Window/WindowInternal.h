// Internal steps of the window stand-in, shared by its files. The only header that sees SDL,
// which it reaches through the table of WindowSdl.h.
#pragma once

#include "Platform/Window/WindowSdl.h"

#include <cstdint>

#include "Platform/Window/Window.h"

namespace IWindow {

// --- SDL start (Window.cpp) ---
// The hints every subsystem starts with; set once.
void SetHints();
// Starts SDL's video (and event) subsystem once; false when it cannot start.
bool VideoReady();
// Whether any SDL subsystem that delivers events runs.
bool EventsReady();

// SDL and the drivers it loads start threads of their own in some calls (the GL driver
// behind an offscreen window surface starts its queues on the first surface), and a new
// thread takes its creator's name: without a name of its own it would pass for one of the
// caller's threads (a worker) in process lists and thread counts. While a
// CLibraryThreadName lives, the calling thread is named LIBRARY_THREAD_NAME.
constexpr const char* LIBRARY_THREAD_NAME = "SdlLibrary";
class CLibraryThreadName {
public:
    CLibraryThreadName();
    ~CLibraryThreadName();
    CLibraryThreadName(const CLibraryThreadName&) = delete;
    CLibraryThreadName& operator=(const CLibraryThreadName&) = delete;

private:
    char m_saved[16];
};
// The window's pixel surface (made on the first call), or null.
SDL_Surface* Surface(SDL_Window* sdl);

// --- Window table (Window.cpp) ---
SDL_Window* SdlWindow(HWindow window);  // null for a window that is gone
// Gives the window's X display the handler that turns its loss into the program's quit
// (WindowSetDisplayLostProc); once per display, nothing on other video drivers.
void WatchDisplay(SDL_Window* sdl);
// Whether the display went away; SDL's video calls then touch it no more.
bool DisplayLost();
// The window thread, between two pumps of SDL's events: runs the program's answer to a lost
// display or a window another program destroyed (WindowSetDisplayLostProc) once, when
// either has happened. Xlib only marks them, on whichever thread noticed.
void TakeLoss();
// The longest a window thread waits inside SDL at a time: a display that died under the
// wait can leave SDL waiting on it for ever, and the loss is taken between two waits.
constexpr uint32_t WAIT_SLICE_MS = 100;
// SDL_DestroyWindow, or nothing once the display is lost.
void DestroySdlWindow(SDL_Window* sdl);
// The pixel at (x, y) of the window's surface as 0xRRGGBB; 0 outside it or without one.
uint32_t SurfacePixel(SDL_Window* sdl, int32_t x, int32_t y);
HWindow FromSdlId(uint32_t windowId);   // null when none of ours has that id
// Every live window, for messages Windows broadcasts to all top-level windows.
uint32_t AllWindows(HWindow* out, uint32_t max);
constexpr uint32_t MAX_WINDOWS = 64;
// Focus and capture as the pump follows them.
void SetFocus(HWindow window);
HWindow Focus();
// Whether a pending WM_MOUSELEAVE is armed for the window; clears it.
bool TakeMouseLeave(HWindow window);
bool RawMouseRegistered();
// A window's own pointer image (WindowPlace.h): owned by its slot and freed with it. Null
// is the system's pointer. Setting one frees the one it replaces.
void SetCursor(HWindow window, SDL_Cursor* cursor);
// Shows the pointer of the window the mouse is over (null: the system's pointer).
void ApplyCursor(HWindow window);

// --- Message queue (WindowPump.cpp) ---
// A key message's effect on the message-synchronous key state.
struct KeyNote {
    uint8_t vk;  // the side-specific virtual key, 0 for other messages
    bool down;
    bool capsLock;
    bool numLock;
};
void Post(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam, KeyNote note = {});
void PostToAll(uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- Keys (WindowKeys.cpp, WindowKeyTable.cpp) ---
// One key position: SDL's scancode, the PC scan code (0xE0xx for extended keys), the
// virtual key, and the virtual key with Num Lock on (numeric pad only, else 0).
struct KeyRow {
    SDL_Scancode sdl;
    uint16_t scan;
    uint8_t vk;
    uint8_t padVk;
};
extern const KeyRow KEY_ROWS[];
extern const uint32_t KEY_ROW_COUNT;
const KeyRow* KeyRowFor(SDL_Scancode sdl);
// Turns a key event into its message and updates the asynchronous key state.
void TranslateKey(const SDL_KeyboardEvent& key);
// The repeat flag of the last key down, for the characters it types.
bool LastKeyRepeated();
// MK_SHIFT and MK_CONTROL as the pump has seen the keys.
uint32_t ModifierButtons();
// Applies a key message the window thread took to the message-synchronous key state.
void SetSyncKeyState(const KeyNote& note);

// --- Controllers (WindowPad.cpp) ---
// Opens newly plugged controllers into free slots and closes unplugged ones.
void PadSync();

}  // namespace IWindow
