// The device window: the one window a graphics device renders into, made and destroyed by
// the device's back end. It hides the window system from the back ends behind thirteen
// operations (placement, modes, title, visibility, cursor) and reports what happens to the
// window through one callback; it gives every message of the window to the OS input layer
// and posts the quit message when the last device window closes.
// Threads: the thread that creates the window (the interactive thread) only.
// Not here: child windows (the parent argument must be null), the Windows sticky-keys and
// system-menu suppression (nothing on this platform needs it), a window icon.
#pragma once

#include <cstdint>

struct Win32Window;
struct WindowHandle;

struct Win32WindowRect {
    int32_t left, top, right, bottom;
};

// What the window reports through its callback: {code, a, b}.
enum : uint32_t {
    WIN32_WINDOW_CREATED = 0,          // the callback's context names the window
    WIN32_WINDOW_DESTROYED = 1,        // the object is freed after the callback
    WIN32_WINDOW_MOVED = 2,            // a, b: the client area's screen position
    WIN32_WINDOW_SIZED = 3,            // a, b: the client size (never for minimised or maximised)
    WIN32_WINDOW_DISPLAY_CHANGED = 4,  // the display's mode changed
    WIN32_WINDOW_TO_FULLSCREEN = 5,    // maximise, or Alt+Enter while windowed
    WIN32_WINDOW_TO_WINDOWED = 6,      // Alt+Enter in full screen
    WIN32_WINDOW_TAB = 7,              // a: 1 when Shift is down
    WIN32_WINDOW_SYSCHAR = 8,          // a: the character's low byte
    WIN32_WINDOW_EVENTS
};
struct Win32WindowEvent {
    uint32_t code;
    int32_t a;
    int32_t b;
};
typedef void (*Win32WindowCallback)(const Win32WindowEvent* event, void* context);

// Modes and styles, as the device's display modes and its borderless metric give them.
constexpr uint32_t WIN32_WINDOW_MODE_FULLSCREEN = 0;
constexpr uint32_t WIN32_WINDOW_MODE_HIDDEN = 1;
constexpr uint32_t WIN32_WINDOW_MODE_WINDOWED = 2;
constexpr uint32_t WIN32_WINDOW_STYLE_FRAMED = 0;
constexpr uint32_t WIN32_WINDOW_STYLE_WORK_AREA = 1;  // borderless, covering the work area
constexpr uint32_t WIN32_WINDOW_STYLE_MONITOR = 2;    // borderless, covering the whole display

// A windowed, not yet shown window covering the work area, with a UTF-8 title. flags bit 0:
// the window answers the pointer's image itself (kept for the back ends; nothing asks here).
// Null when the window system cannot make it. The window queues a DPI event for the input
// layer as it starts.
Win32Window* Win32WindowCreate(const char* title, uint32_t flags, Win32WindowCallback callback, void* context);

// The operations, in the order of the back ends' table.
void Win32WindowDestroy(Win32Window* window);  // raises WIN32_WINDOW_DESTROYED; frees the object
WindowHandle* Win32WindowGetHandle(Win32Window* window);
// Runs a device input-method command (0 to 6: disable, enable, close the candidates, choose
// a candidate, choose one and turn the page to it, cancel, complete) on the window's input
// method; any other operation is fatal.
void Win32WindowImeCommand(Win32Window* window, uint32_t operation, uint32_t arg1, uint32_t arg2);
uint32_t Win32WindowGetMonitor(Win32Window* window);  // display number, 0 none (WindowPlace.h)
bool Win32WindowIsMinimized(Win32Window* window);
// Full screen: (0, 0, full-screen width, height); else the client area in screen pixels.
void Win32WindowGetClientRect(Win32Window* window, Win32WindowRect* rect);
// The client rectangle the window may take for a requested one in its style: the work
// area, the whole display, or (framed) the request clamped so the caption stays on screen;
// toCorner puts a framed window at the work area's corner.
void Win32WindowGetPlacementRect(Win32Window* window, Win32WindowRect* out, const Win32WindowRect* requested,
                                 uint32_t toCorner);
void Win32WindowSetFullscreenSize(Win32Window* window, uint32_t width, uint32_t height);
void Win32WindowSetMode(Win32Window* window, uint32_t mode, uint32_t style, WindowHandle* parent);
void Win32WindowSetClientRect(Win32Window* window, int32_t x, int32_t y, int32_t width, int32_t height);
void Win32WindowSetTitle(Win32Window* window, const char* title);
void Win32WindowShow(Win32Window* window);  // hides it in the hidden mode
void Win32WindowReleaseCursor(Win32Window* window);
// A 32 x 32 pointer image: format 0 (ARGB 8888, 4 bytes a pixel) or 5 (RGB 565, 2 bytes);
// alpha holds one byte a pixel, below 128 transparent. Another format leaves no image.
void Win32WindowSetCursorImage(Win32Window* window, uint32_t format, const void* colorBits, const uint8_t* alpha,
                               const int32_t hotspot[2]);

// Device windows whose mode is not hidden.
uint32_t Win32WindowGetLiveCount();
