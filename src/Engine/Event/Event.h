// The event loop. An event context owns a clock, a queue of incoming events, handler lists
// per event id and one-shot timers; the game has one interactive context, whose runs are
// its frames. The scheduler runs contexts in the executive's idle turns; the interactive
// context stays on the first worker that ran it, which is the game thread. Handlers, timers
// and the calls on "the active context" belong to the thread running the context; only
// EventPost, EventSignalMarker, EventPlaybackFeed and EventQuit may be called from others.
#pragma once

#include <cstdint>

struct EventContext;

// Event ids: 0 to 45 are dispatched to handlers (EVENTS of them); EVENT_TIMER is reserved
// for timers; the marker and the timer check are internal (recorded, never dispatched).
// The mouse and touch records of the input events are in EventInput.h.
enum EventId : uint32_t {
    EVENT_ACTIVATE = 0,            // {u32 active}
    EVENT_FRAME = 1,               // {u32 elapsed ms}
    EVENT_AFTER_FRAME = 2,         // {u32 elapsed ms}; due timers run just before it
    EVENT_CHAR = 3,                // {u32 UTF-16 code unit, u32 repeat, u32 modifiers}
    EVENT_START = 4,               // {u64 real time, u32 clock ms, u32 extra bytes, extra bytes}
    EVENT_CAPTURE = 5,             // {u32 1 = ended, 0 = started}
    EVENT_QUIT = 6,                // none
    EVENT_PLAYBACK_DIFF = 7,       // {u32 recorded A, recorded B, current A, current B}
    EVENT_APP_MSG = 8,             // none: the window's application message 0x8000
    EVENT_APP_MSG2 = 9,            // none: message 0x8001
    EVENT_DPI = 10,                // {u32 x, u32 y}
    EVENT_PAD_CONNECTED = 11,      // {u32 pad}
    EVENT_PAD_DISCONNECTED = 12,   // {u32 pad}
    EVENT_PAD_AXIS = 13,           // {u32 pad, u32 axis, f32 x, f32 y}; axes: sticks 0, 1, triggers 2, 3
    EVENT_PAD_BUTTON_DOWN = 14,    // {u32 pad, u32 bit of OS_INPUT_PAD_*}
    EVENT_PAD_BUTTON_UP = 15,      // {u32 pad, u32 bit}
    EVENT_IME_CAND_CHANGE = 16,    // 32-byte candidate-list header, then its strings
    EVENT_IME_CAND_CLOSE = 17,     // none
    EVENT_IME_CAND_OPEN = 18,      // as EVENT_IME_CAND_CHANGE
    EVENT_IME_CHAR = 19,           // as EVENT_CHAR
    EVENT_IME_STATE = 20,          // {u32, u32 indicator, u32 language}
    EVENT_IME_READING = 21,        // 16-byte reading header, then its strings
    EVENT_IME_READING_CLOSE = 22,  // none
    EVENT_IME_SELECTION = 23,      // {u32 active, u32 start, u32 end}
    EVENT_IME_COMPOSITION = 24,    // 32-byte composition header, u32 data bytes, data
    EVENT_KEY_DOWN = 26,           // {u32 key, u32 data, u32 modifiers}
    EVENT_KEY_UP = 27,             // {u32 key, u32 data, u32 modifiers}
    EVENT_FOCUS_LOST = 28,         // none
    EVENT_MOUSE_RELATIVE = 29,     // mouse record: a move while the mouse is captured
    EVENT_BUTTON_DOWN = 30,        // mouse record
    EVENT_MOUSE_LEAVE = 31,        // none
    EVENT_MOUSE_MOVE = 32,         // mouse record
    EVENT_BUTTON_UP = 33,          // mouse record
    EVENT_WHEEL = 34,              // mouse record with the wheel delta in place of the button
    EVENT_WINDOW_MOVE = 35,        // {i32 x, i32 y}
    EVENT_APP = 36,                // {u32 code, u32 target, u32 bytes, payload}
    EVENT_TEXT_INPUT_CLOSED = 37,  // none: an on-screen keyboard went away
    EVENT_FOCUS_GAINED = 38,       // none
    EVENT_CLIENT_SIZE = 39,        // {u32 width, u32 height}
    EVENT_PLAYBACK_START = 40,     // none, delivered once
    EVENT_TIMER = 41,              // EventTimerPayload
    EVENT_TOUCH_DOWN = 43,         // touch record
    EVENT_TOUCH_MOVE = 44,         // touch record
    EVENT_TOUCH_UP = 45,           // touch record
    EVENTS = 46,
    EVENT_MARKER = 46,       // {u32 marker}
    EVENT_TIMER_CHECK = 47,  // {u32 A, u32 B}
    EVENT_IDS = 48
};

// EventRecord mode bits.
constexpr uint32_t EVENT_MODE_REPLAYED = 1;  // taken from a recording, not the live queue
constexpr uint32_t EVENT_MODE_SOURCE = 2;    // came from the outside source

struct EventRecord {
    uint32_t mode;
    uint32_t id;
    uint32_t bytes;  // payload bytes
    uint32_t* stop;  // a handler that sets it ends the dispatch of this event
    void* extra;     // the timer-check pair {A, B} for EVENT_AFTER_FRAME, else null
};

typedef void (*EventHandler)(const EventRecord* event, const void* payload);
typedef void (*EventExitCallback)();

// Timer payload: {param, seconds since the timer was added}.
struct EventTimerPayload {
    uintptr_t param;
    float seconds;
};

// Contexts. EventCreate makes the interactive context from a thread with no current
// context; startHandler becomes the handler of EVENT_START. a bytes at b are appended to
// the start payload; recordFile (or null) starts event recording. EventCreatePlayback
// makes one that replays playbackFile and ends when the recording does. A context made
// after the quit request ends at once.
void EventCreate(EventHandler startHandler, uint32_t a, const void* b, const char16_t* recordFile);
void EventCreatePlayback(EventHandler startHandler, const char16_t* playbackFile);
EventContext* EventContextGetActive();  // the calling thread's; fatal when it has none
bool EventIsPlayback();
void EventSetPlaybackUnpaced();  // the active context replays without waiting for recorded times
void EventSetMapId(uint32_t mapId);
// The mission of the game connection being started, kept with the active context.
void EventContextSetMission(uint32_t mission);
// Called once, on the game thread, when the interactive context ends.
void EventSetExitCallback(EventExitCallback callback);

// Requests the end of every context: each delivers EVENT_QUIT on its next run and ends;
// the last one to end signals the quit event (IoQuit), at once when none is alive. Any
// thread; nothing in a playback context.
void EventQuit();
// Ends the active context: EVENT_QUIT is queued (closing its queue) and it runs at once.
void EventContextQuit();

// Handlers of one id run in descending priority, equal priorities in the order added; a
// handler may add or remove handlers while an event is dispatched.
void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority);
void EventRemoveHandler(uint32_t id, EventHandler handler);  // the first one; absent ones are ignored

// Queues application event EVENT_APP {code, target, bytes} + data on the context. Any
// thread. False when the context's queue is closed (it is ending) or the payload exceeds
// 65523 bytes.
bool EventPost(EventContext* context, uint32_t target, uint32_t code, const void* data, uint32_t bytes);
// A completion marker: queued as EVENT_MARKER, or for a playback context remembered as
// arrived. Any thread.
void EventSignalMarker(EventContext* context, uint32_t marker);
// Queues the whole recorded events at data (in: bytes available, out: bytes taken) for the
// playback context and makes it due. True when anything was taken.
bool EventPlaybackFeed(EventContext* context, const void* data, uint32_t* bytes);

// Frames per second of the interactive context; 0 runs frames without pacing.
void EventSetFrameRate(uint32_t fps);

// A timer that runs once, `seconds` from now on the active context's clock, at the end of a
// frame just before EVENT_AFTER_FRAME.
void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param);
// Removes the first timer with that handler and param; nothing when there is none.
void EventTimerRemove(EventHandler handler, uintptr_t param);
