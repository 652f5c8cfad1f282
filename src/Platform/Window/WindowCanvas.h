// Canvas dialogs: small windows the program draws itself, for the few dialogs that must
// work when the game's own interface cannot (the crash dialog, the network diagnostics).
// A canvas holds items (text, push buttons, a check box, text boxes) placed in pixels and
// painted with DejaVu Sans (a 13-pixel line), as the other plain windows are, into the
// window's own pixel surface (a built-in 5 x 7 font stands in when the font file is
// missing); the caller waits on it for what the user does.
// Threads: one thread creates, changes, waits on and destroys a canvas. While it waits it
// takes every window event of the process: events of other windows are dropped.
// Not here: keyboard focus moves, selection, the clipboard, scrolling by keys.
#pragma once

#include <cstdint>

struct WindowCanvasObj;
typedef WindowCanvasObj* HWindowCanvas;

enum WindowCanvasKind : uint32_t {
    WINDOW_CANVAS_TEXT,    // static text, wrapped at the item's width
    WINDOW_CANVAS_BUTTON,  // a push button
    WINDOW_CANVAS_CHECK,   // a check box; a click toggles it
    WINDOW_CANVAS_EDIT,    // a text box the user types into; Enter adds "\r\n"
    WINDOW_CANVAS_VIEW,    // a read-only text box of lines; the mouse wheel scrolls it
    WINDOW_CANVAS_KINDS
};

// Item flags.
constexpr uint32_t WINDOW_CANVAS_HIDDEN = 1;
constexpr uint32_t WINDOW_CANVAS_DISABLED = 2;  // drawn grey; takes no clicks or typing
constexpr uint32_t WINDOW_CANVAS_CHECKED = 4;   // a check box's state
constexpr uint32_t WINDOW_CANVAS_DEFAULT = 8;   // a button Enter presses outside a text box

struct WindowCanvasItem {
    uint32_t id;  // the caller's; unique within a canvas
    uint32_t kind;
    int32_t x, y, width, height;  // pixels of the client area
    uint32_t flags;
    uint32_t maxChars;  // a text box's room in UTF-16 units; 0: no bound
};

// What WindowCanvasWait saw.
enum WindowCanvasEvent : uint32_t {
    WINDOW_CANVAS_TIMEOUT,  // nothing before the time ran out
    WINDOW_CANVAS_PRESSED,  // a button was pressed or a check box toggled: *id names it
    WINDOW_CANVAS_CLOSED,   // the close box, Escape, or a quit request of the system (WindowRequestQuit)
    WINDOW_CANVAS_EVENTS
};

// Whether a canvas reaches a person: the video system starts, and its driver puts windows
// on a screen (SDL's "dummy" and "offscreen" drivers do not). Starts the video system.
bool WindowCanvasCanShow();

// A centred canvas on top of other windows, shown at once; the mouse pointer is shown and
// freed. Null when the video system cannot start or the window cannot be made. The
// creator destroys it.
HWindowCanvas WindowCanvasCreate(const char* title, int32_t width, int32_t height);
void WindowCanvasDestroy(HWindowCanvas canvas);  // null does nothing
// The client area's new size; the window stays centred on the same point.
void WindowCanvasSetSize(HWindowCanvas canvas, int32_t width, int32_t height);

// Adds the item, or replaces the one with its id; text is UTF-8 (null: empty) and copied.
// In texts, buttons and check boxes '&' marks a mnemonic and is not shown ("&&" shows '&').
void WindowCanvasSetItem(HWindowCanvas canvas, const WindowCanvasItem* item, const char* text);
// Unknown ids are ignored; GetText writes nothing (0) for them.
void WindowCanvasSetText(HWindowCanvas canvas, uint32_t id, const char* text);
// The item's text, cut at a character's end to dstBytes - 1 bytes and terminated; returns
// the bytes written.
uint32_t WindowCanvasGetText(HWindowCanvas canvas, uint32_t id, char* dst, uint32_t dstBytes);
void WindowCanvasSetFlags(HWindowCanvas canvas, uint32_t id, uint32_t set, uint32_t clear);
uint32_t WindowCanvasGetFlags(HWindowCanvas canvas, uint32_t id);
// The text box that typing goes to (any other id: none).
void WindowCanvasSetFocus(HWindowCanvas canvas, uint32_t id);

// Waits up to timeoutMs for the user, keeping the canvas painted; a WINDOW_CANVAS_* event.
uint32_t WindowCanvasWait(HWindowCanvas canvas, uint32_t timeoutMs, uint32_t* id);

// A message in a canvas of its own with an "OK" button, until it is pressed or closed.
// False, at once, when no canvas can be made.
bool WindowCanvasMessageBox(const char* title, const char* text);
