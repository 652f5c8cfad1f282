#include "Engine/Event/Event.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Err.h"

// One context on a thread of its own, paced with a sleep; the scheduler on the executive's
// workers, the event queue and recording come with the full event loop.

namespace {

struct HandlerRec {
    EventHandler handler;
    int32_t priority;
};

struct TimerRec {
    std::chrono::steady_clock::time_point due;
    std::chrono::steady_clock::time_point added;
    EventHandler handler;
    uintptr_t param;
};

struct Context {
    std::vector<HandlerRec> handlers[EVENTS];
    std::vector<TimerRec> timers;
    uint32_t frameRate = 0;
    bool playback = false;
    bool quitting = false;
};

std::mutex s_eventLock;
bool s_quit;
Context* s_context;
std::thread s_thread;

void EvtDeliver(Context* ctx, uint32_t id, const void* payload, uint32_t bytes) {
    uint32_t stop = 0;
    EventRecord rec{0, id, bytes, &stop, nullptr};
    std::vector<HandlerRec> list = ctx->handlers[id];  // handlers may change the list
    for (const HandlerRec& h : list) {
        h.handler(&rec, payload);
        if (stop) break;
    }
}

void EvtRunTimers(Context* ctx) {
    auto now = std::chrono::steady_clock::now();
    for (;;) {
        auto it = std::min_element(ctx->timers.begin(), ctx->timers.end(),
                                   [](const TimerRec& a, const TimerRec& b) { return a.due < b.due; });
        if (it == ctx->timers.end() || it->due > now) return;
        TimerRec t = *it;
        ctx->timers.erase(it);
        EventTimerPayload payload{t.param, std::chrono::duration<float>(now - t.added).count()};
        uint32_t stop = 0;
        EventRecord rec{0, EVENT_TIMER, sizeof(payload), &stop, nullptr};
        t.handler(&rec, &payload);
    }
}

void EvtContextThread(Context* ctx, EventHandler start) {
    uint8_t startPayload[16] = {};
    EventRecord rec{0, EVENT_START, sizeof(startPayload), nullptr, nullptr};
    start(&rec, startPayload);
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(s_eventLock);
            if (s_quit) ctx->quitting = true;
        }
        if (ctx->quitting) {
            EvtDeliver(ctx, EVENT_QUIT, nullptr, 0);
            break;
        }
        auto now = std::chrono::steady_clock::now();
        uint32_t elapsed = (uint32_t)std::min<int64_t>(
            600000, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        EvtDeliver(ctx, EVENT_FRAME, &elapsed, sizeof(elapsed));
        EvtRunTimers(ctx);
        EvtDeliver(ctx, EVENT_AFTER_FRAME, &elapsed, sizeof(elapsed));
        uint32_t periodMs = ctx->frameRate ? 1000 / ctx->frameRate : 1;
        std::this_thread::sleep_until(now + std::chrono::milliseconds(std::min<uint32_t>(periodMs, 16)));
    }
    {
        std::lock_guard<std::mutex> lock(s_eventLock);
        s_context = nullptr;
        s_quit = true;
    }
    delete ctx;
    IoQuit();
}

thread_local Context* t_active;

Context* EvtActive() {
    ASSERT_TEXT(t_active, "PropContextGet()");
    return t_active;
}

void EvtCreate(EventHandler startHandler, bool playback) {
    ASSERT_TEXT(startHandler, "createHandler");
    ExeIoStart();
    std::lock_guard<std::mutex> lock(s_eventLock);
    if (s_quit) return;
    Context* ctx = new Context;
    ctx->playback = playback;
    s_context = ctx;
    s_thread = std::thread([ctx, startHandler] {
        t_active = ctx;
        EvtContextThread(ctx, startHandler);
    });
    s_thread.detach();
}

}  // namespace

void EventCreate(EventHandler startHandler, uint32_t, const void*, const char16_t*) { EvtCreate(startHandler, false); }

void EventCreatePlayback(EventHandler startHandler, const char16_t* playbackFile) {
    ASSERT_TEXT(playbackFile, "recordFilename");
    EvtCreate(startHandler, true);
}

bool EventIsPlayback() { return EvtActive()->playback; }

void EventQuit() {
    bool signal;
    {
        std::lock_guard<std::mutex> lock(s_eventLock);
        if (s_context && t_active == s_context && s_context->playback) return;
        s_quit = true;
        signal = !s_context;
    }
    if (signal) IoQuit();
}

void EventContextQuit() { EvtActive()->quitting = true; }

void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority) {
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    std::vector<HandlerRec>& list = EvtActive()->handlers[id];
    auto at = std::find_if(list.begin(), list.end(), [&](const HandlerRec& h) { return h.priority < priority; });
    list.insert(at, HandlerRec{handler, priority});
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
    ASSERT(id < EVENTS);
    std::vector<HandlerRec>& list = EvtActive()->handlers[id];
    auto at = std::find_if(list.begin(), list.end(), [&](const HandlerRec& h) { return h.handler == handler; });
    if (at != list.end()) list.erase(at);
}

void EventSetFrameRate(uint32_t fps) { EvtActive()->frameRate = fps; }

void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param) {
    Context* ctx = EvtActive();
    ASSERT(handler);
    auto now = std::chrono::steady_clock::now();
    ctx->timers.push_back(TimerRec{now + std::chrono::milliseconds((int64_t)(seconds * 1000.0f)), now, handler, param});
}

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    Context* ctx = EvtActive();
    auto at = std::find_if(ctx->timers.begin(), ctx->timers.end(),
                           [&](const TimerRec& t) { return t.handler == handler && t.param == param; });
    if (at != ctx->timers.end()) ctx->timers.erase(at);
}
