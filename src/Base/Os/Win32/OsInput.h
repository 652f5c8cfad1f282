// The OS input layer: turns the game window's messages into the program's input events,
// naming keys by their position on a US keyboard whatever the user's layout. The window
// procedure feeds every message in; the event loop pumps messages, pops the events once per
// frame, and the render back ends flip the queue after each frame. It also owns the mouse
// capture and relative motion, touch slots, key-state queries and the input providers.
// Threads: the game thread (the one that owns the game window) only, except
// OsInputIsKeyDownAsync, which any thread may call. Nothing is locked.
// Gamepads are in OsGamepad.h.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsInputTypes.h"

// --- Messages and the queue ----------------------------------------------------------------

// Every message of the game window goes through here. WM_TOUCH is taken apart into touch
// records at once (returns 1 when it was read). WM_INPUT becomes a raw-motion record (none
// when it holds no mouse record). The input method sees the record and its answer is
// returned (non-zero: the message must not reach default processing); then the record is
// queued, and a WM_CLOSE record is remembered as the close request.
uint32_t OsInputHandleMessage(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues one record as it is (the touch path and the input method use it).
void OsInputQueueEvent(const OsInputMsg* osMsg);
// The next event translated from the queue; false when the queue holds no more. A null
// osMsg is fatal ("osMsg"). Reading a WM_CLOSE record destroys its window and gives no
// event. The queue empties itself when its last record has been read.
bool OsInputPopEvent(OsInputEvent* osMsg);
// Once per frame: drops the records read, and any the frame before last left unread, so an
// unread record lives through at most two flips. Dropping the close request destroys the
// window.
void OsInputFlipQueue(HWindow window);
// One record into an event without queueing; false when it gives none. Native windows use
// it for their own messages. Null arguments are fatal ("osMsg", "event").
bool OsInputTranslateMessage(const OsInputMsg* osMsg, OsInputEvent* event);
// Takes one window message through the input method and dispatches it to its window.
// False when none is waiting. Sets *quit (and only then) when the message was WM_QUIT.
bool OsPumpOneMessage(bool* quit);

// --- Mouse -------------------------------------------------------------------------------

// Records the screen size and asks for raw mouse motion. Once, after the game window exists.
void OsInputRegisterRawMouse();
// Hides the pointer, keeps it in the focus window and switches to relative motion (raw
// motion events instead of mouse moves). True when captured already; false when no window
// of ours has the focus or the pointer cannot be read.
bool OsInputCaptureMouse(HWindow window);
// Ends a capture and puts the pointer back where the capture found it.
void OsInputReleaseMouse();

// --- Keys --------------------------------------------------------------------------------

// Whether Alt, Ctrl, Shift, Space or Right (ids 0, 1, 2, 21, 30) is down now. Any thread.
// Other ids are fatal ("No valid case for switch variable 'key'").
bool OsInputIsKeyDownAsync(uint32_t key);
// Shift (id 2) as of the last message taken; other ids are fatal as above.
bool OsInputIsModifierDown(uint32_t key);
// Whether Caps Lock (id 5) is toggled on, as of the last message taken; other ids fatal.
bool OsInputIsToggled(uint32_t key);
// The character the user's layout types at a key id's position (letters upper-case); 0
// for an id not in the key table or a key that types nothing.
char16_t OsInputKeyToChar(uint32_t key);

// --- Input providers ---------------------------------------------------------------------

// Where a provider delivers its own input events during OsInputBroadcast.
typedef void (*OsInputSink)(void* param, const OsInputEvent* event);

// The on-screen keyboard's field, in screen pixels.
struct OsInputRect {
    float left;
    float top;
    float right;
    float bottom;
};

// Platform code that adds input of its own (an on-screen keyboard). The layer keeps a
// pointer; the provider outlives its registration.
class COsInputProvider {
public:
    virtual void Broadcast(OsInputSink sink, void* param) = 0;  // deliver pending input now
    virtual bool SupportsOsk() = 0;
    virtual uint32_t OskShow(const OsInputRect* rect) = 0;
    virtual void OskHide() = 0;

protected:
    ~COsInputProvider() = default;
};

// Higher priorities come first; equal ones in the order they were added.
void OsInputAddProvider(COsInputProvider* provider, int32_t priority);
void OsInputRemoveProvider(COsInputProvider* provider);
// Every provider's Broadcast, in order. The event loop calls it once per frame.
void OsInputBroadcast(OsInputSink sink, void* param);
// Through the first provider that supports an on-screen keyboard; 0 when none does.
uint32_t OsInputOskShow(const OsInputRect* rect);
void OsInputOskHide();

// --- The input method ----------------------------------------------------------------------

// Starts the input-method layer for the device window about to be made, with the input
// language of the user's locale (LC_CTYPE: Korean, Chinese or Japanese; none otherwise).
void OsInputImeStart();
// The focused edit's side of the input method, passed on unchanged to the input-method
// layer (Ime/ImeInput.h): its text (chars with the terminator), its caret in screen pixels,
// its selection (active index and both ends), and the candidate list's page keys.
void OsInputImeSetText(const char16_t* text, uint32_t chars);
void OsInputImeSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void OsInputImeSetSelection(uint32_t active, uint32_t first, uint32_t second);
void OsInputImePressPageDown();
void OsInputImePressPageUp();

// --- Other -------------------------------------------------------------------------------

// Opens the media-centre shell after the game where the system has one; 0 here.
int OsLaunchMediaCenter();
// "char", "key down", ...: the kind's name for logs; "?" out of range.
const char* OsInputKindName(uint32_t kind);
