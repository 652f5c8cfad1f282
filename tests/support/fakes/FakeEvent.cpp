/*
 * A hand-driven event loop: the program registers its start handler, event handlers and timers,
 * and the test calls FakeEventRun to play a number of frames. A run sends the start event, then
 * for each frame the frame event followed by the timers due, and ends with the quit event and
 * IoQuit. Nothing runs unless EventCreate or EventCreatePlayback came first. State is held in file
 * statics shared by all these calls.
 */
#include <algorithm>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Engine/Event/Event.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

namespace {

struct Handler {
    uint32_t id;
    EventHandler handler;
    int32_t priority;
};

struct Timer {
    EventHandler handler;
    uintptr_t param;
};

EventHandler s_start;
bool s_contextAlive;
bool s_playback;
bool s_quit;
std::vector<Handler> s_handlers;
std::vector<Timer> s_timers;

}  // namespace

void EventCreate(EventHandler startHandler, uint32_t, const void*, const char16_t* recordFile) {
    CallLogAdd(recordFile ? "EventCreate(" + CallLogUtf8(recordFile) + ")" : "EventCreate");
    s_start = startHandler;
    s_contextAlive = true;
}

void EventCreatePlayback(EventHandler startHandler, const char16_t* file) {
    CallLogAdd("EventCreatePlayback(" + CallLogUtf8(file) + ")");
    s_start = startHandler;
    s_contextAlive = true;
    s_playback = true;
}

bool EventIsPlayback() { return s_playback; }

void EventQuit() {
    CallLogAdd("EventQuit");
    s_quit = true;
    // While a context is alive FakeEventRun calls IoQuit at its end; without one nobody else
    // would, so it is done here.
    if (!s_contextAlive) IoQuit();
}

void EventContextQuit() { s_quit = true; }

void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority) {
    // Inserts before the first handler of the same id with a lower priority, so higher priorities
    // run first and equal ones keep their order of registration. With 5 and 1 present, adding 3
    // gives 5, 3, 1.
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.priority < priority; });
    s_handlers.insert(at, Handler{id, handler, priority});
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.handler == handler; });
    if (at != s_handlers.end()) s_handlers.erase(at);
}

void EventSetFrameRate(uint32_t fps) { CallLogAdd("EventSetFrameRate(" + std::to_string(fps) + ")"); }

// The delay is ignored: a timer fires in the next timer pass, once.
void EventTimerAdd(float, EventHandler handler, uintptr_t param) { s_timers.push_back(Timer{handler, param}); }

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    auto at = std::find_if(s_timers.begin(), s_timers.end(),
                           [&](const Timer& t) { return t.handler == handler && t.param == param; });
    if (at != s_timers.end()) s_timers.erase(at);
}

void FakeEventDeliver(uint32_t id, uint32_t payload) {
    uint32_t stop = 0;
    EventRecord rec{0, id, 4, &stop, nullptr};
    // Works on a copy, so handlers may add or remove handlers while running; one removed during
    // the delivery is still called this time.
    std::vector<Handler> list = s_handlers;
    for (const Handler& h : list) {
        if (h.id != id) continue;
        h.handler(&rec, &payload);
        if (stop) break;
    }
}

void FakeEventRun(uint32_t frames) {
    if (!s_contextAlive) return;
    uint8_t startPayload[16] = {};
    EventRecord startRec{0, EVENT_START, sizeof(startPayload), nullptr, nullptr};
    s_start(&startRec, startPayload);
    for (uint32_t i = 0; i < frames && !s_quit; ++i) {
        FakeEventDeliver(EVENT_FRAME, 16);
        std::vector<Timer> due;
        // Timers are taken out before they run, so one that adds itself again fires in the next
        // frame and not endlessly in this one.
        due.swap(s_timers);
        for (const Timer& t : due) {
            EventTimerPayload payload{t.param, 0.01f};
            EventRecord rec{0, EVENT_TIMER, sizeof(payload), nullptr, nullptr};
            t.handler(&rec, &payload);
        }
    }
    // When the frames run out before anyone quits, the quit is made and logged here; the context
    // is still alive, so IoQuit is left to the end.
    if (!s_quit) EventQuit();
    FakeEventDeliver(EVENT_QUIT, 0);
    s_contextAlive = false;
    IoQuit();
}
