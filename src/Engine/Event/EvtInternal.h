// Inside the event loop: the context record, its handler and timer records, and what the
// files of the module call of each other. Lock order: s_eventLock (EvtApi.cpp) before a
// queue's lock; the lock is never held while a context runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/PriQ.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtQueue.h"
#include "Engine/Event/EvtRec.h"

struct PropContext;

// m_flags bits.
constexpr uint32_t EVT_FLAG_INTERACTIVE = 1 << 0;
constexpr uint32_t EVT_FLAG_PLAYBACK = 1 << 2;
constexpr uint32_t EVT_FLAG_END_WITH_PLAYBACK = 1 << 4;  // end when the recording is exhausted
constexpr uint32_t EVT_FLAG_STARTED = 1 << 6;            // the clock is set
constexpr uint32_t EVT_FLAG_QUITTING = 1 << 7;
constexpr uint32_t EVT_FLAG_MODE_SHIFT = 8;  // bits 8 and 9: the mode of the event being dispatched
constexpr uint32_t EVT_FLAG_MODE_MASK = 3 << EVT_FLAG_MODE_SHIFT;
constexpr uint32_t EVT_FLAG_PLAYBACK_WAITS = 1 << 10;    // playback waits for its recorded time
constexpr uint32_t EVT_FLAG_PLAYBACK_STARTED = 1 << 11;  // EVENT_PLAYBACK_START delivered
constexpr uint32_t EVT_FLAG_UNPACED = 1 << 12;

constexpr uint32_t EVT_MAX_WAIT_MS = 600000;
constexpr uint32_t EVT_STATS_INTERVAL_MS = 2000;
constexpr uint32_t EVT_NOT_FIXED = 0xFFFFFFFF;  // a payload size that varies

// Payload bytes of each event id, or EVT_NOT_FIXED.
extern const uint32_t s_sizeof[EVENT_IDS];

// The scheduler's key: due time in process milliseconds, then the scheduling sequence,
// both compared by signed difference.
struct EvtSchedKey {
    typedef PriQTimeTie Value;
    static bool Before(const Value& a, const Value& b) {
        int32_t diff = (int32_t)(a.time - b.time);
        return diff < 0 || (diff == 0 && (int32_t)(a.tie - b.tie) < 0);
    }
};

// A handler, or (cursor nonzero) the place of a dispatch walking the list.
struct EvtHandlerRec {
    uint32_t cursor;
    EventHandler handler;
    int32_t priority;
    CLink link;
};

struct EvtTimerRec {
    EventHandler handler;
    uintptr_t param;
    uint32_t start;              // context clock when added
    CPriLink<PriQKeyTime> node;  // key: due on the context clock
};

struct EventContext {
    EventContext();
    ~EventContext();

    std::atomic<uint32_t> m_flags{0};  // read by posting threads
    PropContext* m_propContext = nullptr;
    List<EvtHandlerRec> m_dispatch[EVENTS];
    EvtQueue m_queue;
    EvtQueue m_playbackQueue;
    PriQ<EvtTimerRec, PriQKeyTime> m_timers;
    uint32_t m_maxWait = EVT_MAX_WAIT_MS;
    uint32_t m_check[2] = {0, 0};        // the timer-check pair {A, B}, zeroed by every after-frame tick
    CPriLink<EvtSchedKey> m_sched;       // {m_due, m_sequence} in the scheduler's queue
    std::atomic<uint32_t> m_lastRun{0};  // process clock at the start of the last run
    uint32_t m_created = 0;
    uint32_t m_clock = 0;  // context clock after the last frame tick
    uint32_t m_clockStart = 0;
    uint32_t m_wakeDelay = 0;
    uint64_t m_busyUs = 0;  // time spent running in this interval
    uint64_t m_lastBusyUs = 0;
    uint32_t m_statsInterval = EVT_STATS_INTERVAL_MS;
    uint32_t m_statsStart = 0;
    uint32_t m_runCount = 0;
    uint32_t m_lastRunCount = 0;
    float m_load = 0;
    uint64_t m_frameStart = 0;  // counter (microseconds) at the start of the last paced frame
    uint32_t m_mapId = 0;
    uint32_t m_mission = 0;  // of the game connection last started
    EvtPlaybackReader* m_playbackReader = nullptr;
    std::mutex m_markerLock;
    BitArray m_markers;
    std::atomic<uint32_t> m_awaitedMarker{0};
    EvtRec m_recorder{};
    uint32_t m_boundWorker = 0;  // the worker that owns an interactive context
};

// The process clocks of the loop (the executive's milliseconds and the performance counter
// in microseconds), which tests may replace.
uint32_t EvtNowMs();
uint64_t EvtNowUs();

// The context of the calling thread's property context, or null.
EventContext* EvtActive();
// Whether EventQuit was called (or the interactive context ended).
bool EvtQuitRequested();

// One run of a context (a frame of the interactive one); false when it ended.
bool EventContextRun(EventContext* context, uint32_t now);
// The scheduler: the executive's idle procedure.
uint32_t EvtSchedule(uint32_t now, uint32_t workerNumber);
// Ends a context on the thread that ran it.
void EvtContextDestroy(EventContext* context);
// Makes a queued context due at `due` when that is earlier than it is now.
void EvtContextWakeAt(EventContext* context, uint32_t due);
// How the scheduler puts a context back after a run. Under s_eventLock.
uint32_t EvtContextNextDue(EventContext* context);

// Timers of a context.
void EvtTimerRunDue(EventContext* context, uint32_t now);
bool EvtTimerNextDue(EventContext* context, uint32_t* due);
void EvtTimerFreeAll(EventContext* context);

// The OS input of the game window into the context's live queue, once per run of the
// interactive context.
void EvtOsPump(EvtQueue* queue);
// Keeps the input state (EventInput.h) of an event about to be delivered. Payloads from a
// recording are checked before they are read.
void EvtOsDeliver(uint32_t id, uint32_t bytes, const void* payload);
