// The window and input stand-in: top-level windows on SDL2, and SDL's events turned into
// Windows-style message records {window, message, wParam, lParam} (WindowTypes.h), in the
// order they arrive. Keys carry the PC scan code of their position and the virtual key the
// US layout gives that position, so input code written for the Windows messages reads them
// unchanged. Game controllers are in WindowPad.h.
// Threads: one thread (the window thread) creates the windows and pumps and dispatches their
// messages; only WindowGetAsyncKeyState may be called from any thread.
// Input-method composition is in WindowIme.h. Not here: painting, timers, cursor shapes,
// clipboard formats other than text, and displays other than the first.
#pragma once

#include <cstdint>

#include "Platform/Window/WindowTypes.h"

// A window. The value stays unique for the process: a destroyed window's handle is never
// valid again, so calls on it are safe and do nothing.
struct WindowHandle;
typedef WindowHandle* HWindow;

struct WindowMsg {
    HWindow window;  // null for WM_QUIT
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Called by WindowDispatchMessage, and by WindowDestroy with WM_DESTROY.
typedef intptr_t (*WindowProc)(void* param, const WindowMsg* msg);

// --- Windows -----------------------------------------------------------------------------

// A top-level window with a client area of width x height pixels and a UTF-8 title; null
// when the video system cannot start or the window cannot be made. SDL starts on the first
// call (set SDL_VIDEODRIVER before it to pick a driver, "dummy" or "offscreen" in tests).
// The caller destroys the window.
HWindow WindowCreate(const char* title, int32_t width, int32_t height, bool shown, WindowProc proc, void* param);
// Sends WM_DESTROY to the window's procedure, then destroys it; releases its focus and
// capture. False, doing nothing, for a window that is already gone.
bool WindowDestroy(HWindow window);
bool WindowIsValid(HWindow window);
// Screen to client-area coordinates of a window; false for a window that is gone.
bool WindowScreenToClient(HWindow window, int32_t* x, int32_t* y);
// The first display's desktop size in pixels; false (and 0 x 0) before the video system runs.
bool WindowGetScreenSize(int32_t* width, int32_t* height);
// Brings the window to the front (restoring it when minimised). False for a window that is gone.
bool WindowRaise(HWindow window);
// The window's title as UTF-8, cut to dstBytes - 1 bytes (never inside a character) and
// terminated; false with an empty dst for a window that is gone.
bool WindowGetTitle(HWindow window, char* dst, uint32_t dstBytes);
bool WindowSetTitle(HWindow window, const char* title);
// Before a crash or error box: the focus window, when it stays above the others (always on
// top or full screen), leaves that band and is hidden, so the box is not covered. True
// when a window was hidden. Any thread: it runs while the program fails.
bool WindowHideTopMost();
// Fills the client area with black through the window's own pixel surface, for a window
// nothing draws yet. False when the window is gone or the video driver gives it no
// surface. A window cleared this way cannot take a GL context afterwards.
bool WindowClear(HWindow window);

// --- Messages ----------------------------------------------------------------------------

// Whether a message is waiting, without taking it (the first one is copied to msg).
bool WindowPeekMessage(WindowMsg* msg);
// Takes the next message, waiting for one: 1, or 0 for WM_QUIT, or -1 when nothing can
// ever arrive (no SDL subsystem runs). Updates the key state of WindowGetKeyState.
int32_t WindowGetMessage(WindowMsg* msg);
// Hands a message to its window's procedure; 0 for a window that is gone or null.
intptr_t WindowDispatchMessage(const WindowMsg* msg);
// WM_QUIT with the exit code arrives once no other message is waiting.
void WindowPostQuitMessage(int32_t code);
// A quit asked from outside the window system (SIGINT, SIGTERM): from now on the window
// thread takes WM_QUIT whenever no other message is waiting, and a canvas wait reports
// WINDOW_CANVAS_CLOSED (WindowCanvas.h), also in windows made later, so every modal loop
// ends as if closed. Wakes a thread waiting for messages. Any thread, also before the
// video system starts; it stays set.
void WindowRequestQuit();
bool WindowQuitRequested();
// What the program does when its display goes away under it (the X server ends or its
// connection breaks) or another program destroys its window: proc runs once, on the
// thread that pumps SDL's events (the window thread in WindowPeekMessage or
// WindowGetMessage, a canvas's in WindowCanvasWait) between two pumps, whichever thread
// noticed, and must only ask for the program's quit. The window system's calls then find no display and return at once,
// so the normal shutdown can run. Without a proc a lost display ends the process as the
// window system's library decides (exit code 1). Set before the first window is made.
void WindowSetDisplayLostProc(void (*proc)());

// --- Focus and mouse ---------------------------------------------------------------------

// The window with the keyboard focus, which here is also the foreground window; null when
// none of ours has it.
HWindow WindowGetFocus();
// Mouse capture: the window keeps receiving the mouse while a button is held. A window
// that loses the focus loses the capture and receives WM_CAPTURECHANGED first.
void WindowSetCapture(HWindow window);
void WindowReleaseCapture();
HWindow WindowGetCapture();
// One WM_MOUSELEAVE when the pointer next leaves the window.
void WindowTrackMouseLeave(HWindow window);
// The pointer in screen coordinates; false when it cannot be read.
bool WindowGetCursorPos(int32_t* x, int32_t* y);
void WindowSetCursorPos(int32_t x, int32_t y);
// Relative mouse for a window: the pointer is hidden, kept in the window and motion is
// reported without bounds (WM_INPUT). Null ends it and shows the pointer. False when the
// video driver has no relative mode; the call then changes nothing else.
bool WindowSetRelativeMouse(HWindow window);
// From now on every mouse motion also arrives as a relative WM_INPUT record, before its
// WM_MOUSEMOVE.
void WindowRegisterRawMouse();

// --- Keys --------------------------------------------------------------------------------

// The US layout's virtual key at a PC scan code (0 when none; the extended prefix is not
// part of the code), and the scan code of a virtual key on that layout (0 when none).
uint32_t WindowMapScanToVirtualKey(uint32_t scan);
uint32_t WindowMapVirtualKeyToScan(uint32_t vk);
// The character the user's current layout types at a scan code's position without
// modifiers; letters a-z upper-case; 0 when the key types no character.
char16_t WindowMapScanToChar(uint32_t scan);
// Whether a key is down, as of the last event the pump saw. Any thread. VK_SHIFT, VK_CONTROL
// and VK_MENU answer for either side; VK_L* and VK_R* for one side.
bool WindowGetAsyncKeyState(uint32_t vk);
// The key state as of the last message taken by WindowGetMessage: bit 15 down, bit 0
// toggled (Caps Lock and Num Lock only).
uint32_t WindowGetKeyState(uint32_t vk);

// --- Clipboard ---------------------------------------------------------------------------

// The system clipboard's text as 16-bit characters, cut to dstChars - 1 characters and
// terminated; a character beyond the 16-bit range is its surrogate pair, left out with the
// rest when the pair does not fit whole. Malformed UTF-8 from other programs becomes
// U+FFFD. Returns the characters written: 0, with dst empty, when the clipboard holds no
// text or the video system cannot start (dstChars 0 writes nothing). The window thread
// only; may wait briefly for another program that owns the clipboard.
uint32_t WindowClipboardGetText(char16_t* dst, uint32_t dstChars);
// Puts a copy of the terminated text on the clipboard, replacing what it held; an unpaired
// surrogate is stored as U+FFFD. False when the video system cannot start or the clipboard
// refuses. The window thread only.
bool WindowClipboardSetText(const char16_t* text);
