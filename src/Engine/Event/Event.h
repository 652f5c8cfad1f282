// The event loop: the one interactive context of the game, its handler lists, its frame
// pacing and its timers. Handlers and timers run on the thread that runs the context;
// only EventQuit may be called from elsewhere.
#pragma once

#include <cstdint>

// Event ids dispatched to handlers (EVENTS of them); EVENT_TIMER is reserved for timers.
enum EventId : uint32_t {
    EVENT_ACTIVATE = 0,
    EVENT_FRAME = 1,
    EVENT_AFTER_FRAME = 2,
    EVENT_START = 4,
    EVENT_QUIT = 6,
    EVENT_FOCUS_LOST = 28,
    EVENT_APP = 36,
    EVENT_FOCUS_GAINED = 38,
    EVENT_TIMER = 41,
    EVENTS = 46,
};

struct EventRecord {
    uint32_t mode;
    uint32_t id;
    uint32_t bytes;  // payload bytes
    uint32_t* stop;  // a handler that sets it ends the dispatch of this event
    void* extra;
};

typedef void (*EventHandler)(const EventRecord* event, const void* payload);

// Timer payload: {param, seconds since the timer was added}.
struct EventTimerPayload {
    uintptr_t param;
    float seconds;
};

// Creates the interactive context from a thread with no current context; startHandler
// becomes the handler of EVENT_START. a bytes at b are appended to the start payload;
// recordFile (or null) starts event recording.
void EventCreate(EventHandler startHandler, uint32_t a, const void* b, const char16_t* recordFile);
// The same for a context that replays playbackFile.
void EventCreatePlayback(EventHandler startHandler, const char16_t* playbackFile);
bool EventIsPlayback();

// Requests the end of every context; with none alive the quit event is signalled at once.
void EventQuit();
// Ends the active context: EVENT_QUIT is delivered on its next run.
void EventContextQuit();

// Handlers of one id run in descending priority, equal priorities in the order added.
void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority);
void EventRemoveHandler(uint32_t id, EventHandler handler);

// Frames per second of the active context; 0 runs frames without pacing.
void EventSetFrameRate(uint32_t fps);

// A timer that runs once, `seconds` from now on the active context's clock.
void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param);
void EventTimerRemove(EventHandler handler, uintptr_t param);
