// The game window's input as the event loop hands it out: the records of the mouse and
// touch events, and the input state as of the events delivered so far. The state follows
// delivery, not the operating system, so a replayed recording sees what the recorded
// session saw. Everything here runs on the game thread (the one running the interactive
// context).
#pragma once

#include <cstdint>

// --- Input state ---------------------------------------------------------------------------

// The display's dots per inch (96 x 96 until the window reports its display) and the
// client area in pixels (0 x 0 until the window reports its size).
void EventGetDpi(uint32_t* x, uint32_t* y);
void EventGetClientSize(uint32_t* width, uint32_t* height);
// Keys are the OS layer's key ids (OsInputTypes.h); 117 or more is fatal ("key < KEYS").
bool EventIsKeyDown(uint32_t key);
// From the OS layer as of the last message taken; only Caps Lock (key 5) has a toggle
// state, other keys are fatal as there.
bool EventIsKeyToggled(uint32_t key);
// Buttons are OsInputButton values; 5 or more is fatal ("button < BUTTONS").
bool EventIsButtonDown(uint32_t button);

// --- Mouse capture -------------------------------------------------------------------------

// Captures the mouse for a held button (drags, mouse look): the pointer is hidden and moves
// arrive as EVENT_MOUSE_RELATIVE until the last captured button goes up, which releases the
// pointer where the capture found it. The first captured button queues EVENT_CAPTURE {0},
// the end of the capture EVENT_CAPTURE {1}. False when the button is not held any more or
// the window has no focus. True at once, doing nothing, in a playback context. Fatal
// ("s_asyncState.buttonState") when the delivered events hold no button at all.
bool EventCaptureMouse(uint32_t button);

// --- Input-method pair ---------------------------------------------------------------------

// The input method's indicator and language words, as its last state event (EVENT_IME_STATE)
// gave them or an edit control set them.
void EventSetInputPair(uint32_t first, uint32_t second);
uint32_t EventGetInputPairFirst();
uint32_t EventGetInputPairSecond();

// --- Records -------------------------------------------------------------------------------

constexpr uint32_t EVENT_MOUSE_NO_BUTTON = 5;  // the button of move records
// The data word of EVENT_CHAR, EVENT_IME_CHAR and the key events: the key was down already
// (auto-repeat).
constexpr uint32_t EVENT_KEY_REPEAT = 0x4000;
// EVENT_CHAR and key-event modifier bits.
constexpr uint32_t EVENT_MOD_ALT = 1;
constexpr uint32_t EVENT_MOD_CTRL = 2;
constexpr uint32_t EVENT_MOD_SHIFT = 4;

// Positions are fractions of the client area, origin bottom left (y up); x is positive
// infinity where no position is known (a button pressed during a capture, a cancelled
// touch). Relative moves are fractions of the client area too.
struct EventMouse {
    uint32_t button;  // OsInputButton, or EVENT_MOUSE_NO_BUTTON
    uint32_t extra;   // EVENT_BUTTON_DOWN: 1 for a double click; else 0
    float x;
    float y;
    uint32_t buttons;  // bit per button held, after this event
    uint32_t modifiers;
};
static_assert(sizeof(EventMouse) == 24, "the mouse events' payload");

// EVENT_WHEEL: the mouse record with the delta in place of the button.
struct EventWheel {
    float delta;  // 120 a notch, positive away from the user
    uint32_t zero;
    float x;
    float y;
    uint32_t buttons;
    uint32_t modifiers;
};
static_assert(sizeof(EventWheel) == 24, "the wheel event's payload");

struct EventTouch {
    uint32_t contact;  // 0 to 31, kept from down to up
    float x;
    float y;
    uint32_t extra;
    uint32_t contacts;  // bit per contact held, after this event
};
static_assert(sizeof(EventTouch) == 20, "the touch events' payload");
