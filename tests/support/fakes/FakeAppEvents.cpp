/*
 * Carries application events from a post to the handlers and runs timers on a manual clock.
 * EventPost packs each event into a string on a locked queue and wakes any waiter; FakeAppPump
 * takes them off one by one and passes them to Deliver, which logs the event and then calls the
 * handlers. The wait functions sleep on the same queue, and FakeAppTake empties the log. The queue
 * and the secret codes are shared between threads under s_lock, while handlers, timers and the log
 * belong to the test's thread. Timers do not pass through the queue: FakeAppAdvance calls them
 * directly.
 */
#include "support/fakes/FakeAppEvents.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "Base/Rtl/Byte.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EvtRec.h"
#include "support/Loopback.h"

namespace {

// Entries of one id stay in descending priority, which EventAddHandler keeps up and Deliver relies
// on.
struct Handler {
    uint32_t id;
    EventHandler handler;
    int32_t priority;
};

// Both times are absolute on the s_now clock; `added` is kept so the handler can be told the time
// elapsed.
struct Timer {
    double due;
    double added;
    EventHandler handler;
    uintptr_t param;
};

// Not held while handlers run: they may call EventPost, which takes it, and a std::mutex cannot be
// locked twice by one thread.
std::mutex s_lock;
std::condition_variable s_posted;
std::deque<std::string> s_queue;  // EVENT_APP payloads {code, target, bytes, data}

// The test's thread only.
std::vector<Handler> s_handlers;
std::vector<Timer> s_timers;
std::vector<FakeAppEvent> s_delivered;
std::vector<bool> s_waited;           // per delivered event: a wait returned it already
std::vector<uint32_t> s_secretCodes;  // under s_lock
double s_now;
int s_context;  // its address is the context

// Logs the event before any handler runs, so events without a handler are seen by the waits too.
// The data starts after the 12 header bytes: a 17-byte payload carries 5 bytes of it.
void Deliver(std::string payload) {
    s_delivered.push_back({ByteLoadLe32(payload.data()), ByteLoadLe32(payload.data() + 4), payload.substr(12)});
    s_waited.push_back(false);
    uint32_t stop = 0;
    EventRecord record{0, EVENT_APP, (uint32_t)payload.size(), &stop, nullptr};
    // Handlers may add or remove handlers while running; iterating a copy keeps the loop valid.
    // One removed during the dispatch still gets this event.
    std::vector<Handler> handlers = s_handlers;
    for (const Handler& h : handlers) {
        if (h.id != EVENT_APP) continue;
        h.handler(&record, payload.data());
        if (stop) break;
    }
    // As the real dispatch does: a secret outlives its handlers nowhere but in the log.
    if (EvtRecIsSecret(EVENT_APP, (uint32_t)payload.size(), payload.data())) {
        // Clears the header along with the data, so the secret test, which reads the code from it,
        // has to come first.
        memset(payload.data(), 0, payload.size());
        s_delivered.back().payload = "(wiped)";
    }
}

}  // namespace

// Marking a code twice has no further effect.
void EvtRecMarkSecretApp(uint32_t code) {
    std::lock_guard<std::mutex> hold(s_lock);
    if (std::find(s_secretCodes.begin(), s_secretCodes.end(), code) == s_secretCodes.end())
        s_secretCodes.push_back(code);
}

// The code is the first four bytes, so a shorter payload cannot be secret. memcpy reads it without
// assuming alignment.
bool EvtRecIsSecret(uint32_t id, uint32_t bytes, const void* payload) {
    if (id != EVENT_APP || bytes < 4) return false;
    uint32_t code;
    memcpy(&code, payload, sizeof(code));
    std::lock_guard<std::mutex> hold(s_lock);
    return std::find(s_secretCodes.begin(), s_secretCodes.end(), code) != s_secretCodes.end();
}

// Nothing is recorded here, so a password field's secret entry has nothing to keep out.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

EventContext* EventContextGetActive() { return (EventContext*)&s_context; }

// There is no window: the pointer is never captured, no key or button is down, the client
// area is empty and the screen has the usual DPI.
bool EventCaptureMouse(uint32_t) { return false; }
void EventGetDpi(uint32_t* x, uint32_t* y) { *x = *y = 96; }
void EventGetClientSize(uint32_t* width, uint32_t* height) { *width = *height = 0; }
bool EventIsKeyDown(uint32_t) { return false; }
bool EventIsButtonDown(uint32_t) { return false; }
bool EventIsKeyToggled(uint32_t) { return false; }
// The input-method pair the edit boxes keep (the login screen's fields): kept as told.
static uint32_t s_inputPair[2];
void EventSetInputPair(uint32_t first, uint32_t second) {
    s_inputPair[0] = first;
    s_inputPair[1] = second;
}
uint32_t EventGetInputPairFirst() { return s_inputPair[0]; }
uint32_t EventGetInputPairSecond() { return s_inputPair[1]; }

bool EventIsPlayback() { return false; }

void EventContextSetMission(uint32_t) {}

// The download layer and the file client name these; nothing here quits or waits on markers.
void EventQuit() {}
// The options' frame-rate limit, which the game UI's menus reach: there is no frame loop here.
void EventSetFrameRate(uint32_t) {}
void EventSignalMarker(EventContext*, uint32_t) {}

// Copies the data, so the caller's buffer is free again on return. A context other than the one
// from EventContextGetActive is refused and nothing is queued.
bool EventPost(EventContext* context, uint32_t target, uint32_t code, const void* data, uint32_t bytes) {
    if (context != (EventContext*)&s_context) return false;
    std::string payload(12 + bytes, '\0');
    uint32_t header[3] = {code, target, bytes};
    memcpy(payload.data(), header, sizeof(header));
    // An event without data may pass a null pointer, as the copy is then skipped.
    if (bytes) memcpy(payload.data() + 12, data, bytes);
    std::lock_guard<std::mutex> hold(s_lock);
    s_queue.push_back(std::move(payload));
    s_posted.notify_all();
    return true;
}

// Inserts before the first entry of the same id with a lower priority, or at the end. Adding a
// second 5 to priorities 5, 3 gives 5, 5, 3, so equals run in the order added.
void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority) {
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.priority < priority; });
    s_handlers.insert(at, Handler{id, handler, priority});
}

// Removes one matching entry, so a handler added twice must be removed twice; no match is
// harmless.
void EventRemoveHandler(uint32_t id, EventHandler handler) {
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.handler == handler; });
    if (at != s_handlers.end()) s_handlers.erase(at);
}

void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param) {
    s_timers.push_back(Timer{s_now + seconds, s_now, handler, param});
}

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    auto at = std::find_if(s_timers.begin(), s_timers.end(),
                           [&](const Timer& t) { return t.handler == handler && t.param == param; });
    if (at != s_timers.end()) s_timers.erase(at);
}

// Locks only to take one event, so handlers can post during delivery; the loop picks those up and
// counts them.
size_t FakeAppPump() {
    size_t count = 0;
    for (;;) {
        std::string payload;
        {
            std::lock_guard<std::mutex> hold(s_lock);
            if (s_queue.empty()) return count;
            payload = std::move(s_queue.front());
            s_queue.pop_front();
        }
        Deliver(std::move(payload));
        ++count;
    }
}

// One deadline covers all passes, so posts of other codes do not restart the wait. Each event
// satisfies one wait: two waits for a code need two events.
bool FakeAppWaitFor(uint32_t code, FakeAppEvent* out) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOOPBACK_WAIT_MS);
    for (;;) {
        FakeAppPump();
        for (size_t i = 0; i < s_delivered.size(); ++i) {
            if (s_delivered[i].code != code || s_waited[i]) continue;
            s_waited[i] = true;
            if (out) *out = s_delivered[i];
            return true;
        }
        std::unique_lock<std::mutex> hold(s_lock);
        // The predicate catches an event posted between the pump and this lock, which would
        // otherwise be slept through.
        if (!s_posted.wait_until(hold, until, [] { return !s_queue.empty(); })) return false;
    }
}

// Looks through the queue without removing anything, so the next pump still delivers the event.
bool FakeAppWaitQueued(uint32_t code) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOOPBACK_WAIT_MS);
    std::unique_lock<std::mutex> hold(s_lock);
    return s_posted.wait_until(hold, until, [code] {
        return std::any_of(s_queue.begin(), s_queue.end(),
                           [code](const std::string& payload) { return ByteLoadLe32(payload.data()) == code; });
    });
}

std::vector<FakeAppEvent> FakeAppTake() {
    FakeAppPump();
    std::vector<FakeAppEvent> taken;
    taken.swap(s_delivered);
    // These flags are matched to s_delivered by index, so both must be emptied together.
    s_waited.clear();
    return taken;
}

// Does not pump first, so events still queued are not included.
std::vector<FakeAppEvent> FakeAppDelivered(uint32_t code) {
    std::vector<FakeAppEvent> found;
    for (const FakeAppEvent& event : s_delivered)
        if (event.code == code) found.push_back(event);
    return found;
}

// The clock takes the whole step before any timer runs. A 1-second timer added at 0 and advanced
// by 3 is told 3 seconds elapsed. Timers armed by a handler run in this call if already due, so
// one that re-arms itself with 0 seconds would keep the loop going forever.
void FakeAppAdvance(float seconds) {
    s_now += seconds;
    for (;;) {
        auto due = std::min_element(s_timers.begin(), s_timers.end(),
                                    [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (due == s_timers.end() || due->due > s_now) return;
        // Copied and erased before the call, so the handler can add or remove timers without
        // upsetting the loop. Timers due at the same moment run in the order added, as min_element
        // picks the first.
        Timer timer = *due;
        s_timers.erase(due);
        EventTimerPayload payload{timer.param, (float)(s_now - timer.added)};
        uint32_t stop = 0;
        EventRecord record{0, EVENT_TIMER, sizeof(payload), &stop, nullptr};
        timer.handler(&record, &payload);
    }
}

size_t FakeAppTimerCount() { return s_timers.size(); }
