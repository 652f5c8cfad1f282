// Contexts, the scheduler and the quit state. Each context lives in slot 3 of its own
// property context; the scheduler is an idle procedure of the executive while any context
// exists. s_eventLock guards the scheduler queue, the quit state and the context count and
// is never held while a context runs.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/ErrFilter.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EventTestHooks.h"
#include "Engine/Event/EvtInternal.h"

// The interactive worker spins, rather than yields, for the last part of a frame period.
constexpr int64_t EVT_SPIN_US = 250;
// Longest wait the scheduler returns after running a context that is not interactive.
constexpr uint32_t EVT_MAX_IDLE_WAIT_MS = 16;
// The scheduler's result when the queue is empty. As the largest uint32_t it loses against a real
// wait in the std::min at the end of EvtSchedule.
constexpr uint32_t EVT_NO_WAIT = 0xFFFFFFFF;

static std::mutex s_eventLock;
// One counter serves two uses: each EvtSchedule call takes a number, and each context takes one as
// its tie when it is created or put back. Comparing the two tells whether a context was queued
// before or during the call.
static std::atomic<uint32_t> s_sequence;
static std::atomic<uint32_t> s_quit;  // set once, under s_eventLock
// Contexts that exist, including one that is running or not scheduled yet. An empty s_contexts
// therefore does not mean that no context is left; only a zero here does.
static uint32_t s_contextCount;
// The root is the context due first. A context is out of the queue while it runs, so code that
// changes a due time has to check IsLinked.
static PriQ<EventContext, EvtSchedKey> s_contexts(LINK_OFFSET(EventContext, m_sched));
static std::atomic<uint32_t> s_frameRate;
static std::atomic<uint64_t> s_framePeriodUs;
static std::atomic<EventExitCallback> s_exitCallback;
static EventTestClockMs s_testClockMs;
static EventTestClockUs s_testClockUs;

uint32_t EvtNowMs() { return s_testClockMs ? s_testClockMs() : TimeGetMsRaw(); }

uint64_t EvtNowUs() { return s_testClockUs ? s_testClockUs() : OsTimeCounterToUs(OsTimeGetCounter()); }

void EventTestSetClock(EventTestClockMs ms, EventTestClockUs us) {
    s_testClockMs = ms;
    s_testClockUs = us;
}

bool EvtQuitRequested() { return s_quit.load() != 0; }

EventContext* EvtActive() { return (EventContext*)PropGetSlot(PROP_SLOT_EVENT); }

// A fault while a context runs: a stray breakpoint is stepped over; anything else reports,
// and an interactive context adds what it was doing to the crash report first.
static int EvtContextFaultFilter(const ErrDumpException* exception, void* param) {
    if (ErrFilterBreakpoint(exception) == ERR_DUMP_CONTINUE_EXECUTION) return ERR_DUMP_CONTINUE_EXECUTION;
    EventContext* context = (EventContext*)param;
    uint32_t flags = context->m_flags.load();
    if (flags & EVT_FLAG_INTERACTIVE) {
        // The run time is split with integer division: 3725 seconds gives 3725 / 3600 = 1, 62 % 60
        // = 2 and 3725 % 60 = 5, printed as 01:02:05.
        uint32_t seconds = (context->m_lastRun.load() - context->m_created) / 1000;
        char text[64];
        StrPrintfA(text, arrsize(text), "MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n", context->m_mapId,
                   flags, seconds / 3600, seconds / 60 % 60, seconds % 60);
        ErrReportAddSection("Game Context", text);
    }
    return ERR_DUMP_EXECUTE_HANDLER;
}

static uint32_t EvtDue(const EventContext* context) { return context->m_sched.m_priority.time; }

// Under s_eventLock.
static void EvtSetDue(EventContext* context, uint32_t due) {
    // The tie is kept, so a context woken again in the scheduler call that has just run it still
    // counts as queued during that call and waits for the next one.
    PriQTimeTie key{due, context->m_sched.m_priority.tie};
    if (context->m_sched.IsLinked()) s_contexts.SetPriority(context, key);
    else context->m_sched.m_priority = key;
}

// Every queued context becomes due now. Under s_eventLock.
static void EvtWakeAllLocked() {
    uint32_t now = EvtNowMs();
    // The contexts are copied out first because SetPriority may reorder the queue; changing due
    // times while indexing it could skip one context and visit another twice.
    Array<EventContext*> queued;
    for (uint32_t i = 0; i < s_contexts.Count(); ++i) queued.Add(s_contexts.At(i));
    for (uint32_t i = 0; i < queued.Count(); ++i) EvtSetDue(queued[i], now);
}

// Only ever moves a due time earlier, compared as a signed difference so that it holds across the
// wrap of the millisecond clock. A running context is not linked and is left alone: EvtSchedule
// computes its due time afterwards from its queues, under the same lock. Work queued before this
// call is thus either seen there or finds the context linked here.
void EvtContextWakeAt(EventContext* context, uint32_t due) {
    std::lock_guard<std::mutex> hold(s_eventLock);
    if (context->m_sched.IsLinked() && (int32_t)(due - EvtDue(context)) < 0) EvtSetDue(context, due);
}

// The slot's creator: every property context gets its event context; the first one puts
// the scheduler into the executive's idle turns.
static void* EvtSlotCreate() {
    EventContext* context = new EventContext;
    std::lock_guard<std::mutex> hold(s_eventLock);
    if (s_contextCount++ == 0) ExeIdleProcAdd(EvtSchedule);
    return context;
}

// Runs when the property context goes away and frees everything the event context owns. The end of
// an interactive context also requests the quit, so the remaining contexts come due and end too.
static void EvtSlotDestroy(void* value) {
    EventContext* context = (EventContext*)value;
    if (context->m_flags.load() & EVT_FLAG_INTERACTIVE) {
        // The exchange lets the callback run at most once. It is called before the lock is taken,
        // so it may call functions here that take s_eventLock.
        if (EventExitCallback callback = s_exitCallback.exchange(nullptr)) callback();
        std::lock_guard<std::mutex> hold(s_eventLock);
        if (!s_quit.load()) {
            s_quit.store(1);
            EvtWakeAllLocked();
        }
    }
    if (EvtPlaybackReader* reader = context->m_playbackReader) reader->destroy(reader);
    EvtRecStop(&context->m_recorder);
    // Has to come before the delete: the context's destructor deletes only its handler records,
    // not its timers.
    EvtTimerFreeAll(context);
    delete context;
    bool last;
    {
        std::lock_guard<std::mutex> hold(s_eventLock);
        ASSERT_TEXT(s_contextCount, "s_contextCount");
        // The decision is made under the lock together with the removal of the idle procedure, so
        // a context created at the same moment either keeps the scheduler installed or adds it
        // again.
        last = --s_contextCount == 0;
        if (last) ExeIdleProcRemove(EvtSchedule);
    }
    if (last) IoQuit();
}

static struct EvtRegister {
    EvtRegister() {
        PropRegisterCreate(PROP_SLOT_EVENT, EvtSlotCreate);
        PropRegisterDestroy(PROP_SLOT_EVENT, EvtSlotDestroy);
    }
} s_register;

void EvtContextDestroy(EventContext* context) {
    // The recording is written before the property context is destroyed, because EvtSlotDestroy
    // stops the recorder. The event context is gone when this function returns.
    if ((context->m_flags.load() & EVT_FLAG_INTERACTIVE) && context->m_recorder.fileName[0])
        EvtRecWriteFile(&context->m_recorder, context->m_recorder.fileName);
    PropContextDestroy(context->m_propContext);
}

// Creates a context on the calling thread, which keeps its own current context.
static EventContext* EvtContextCreate(uint32_t flags, EventHandler startHandler, uint32_t a, const void* b,
                                      const char16_t* recordFile, EvtPlaybackReader* reader) {
    PropContext* previous = PropContextGet();
    PropContext* property = PropContextCreate((flags & EVT_FLAG_INTERACTIVE) ? PROP_CONTEXT_INTERACTIVE : 0);
    ASSERT_TEXT(property, "property");
    // The new property context has to be current from here on: EvtActive and EventAddHandler both
    // work on the current one. The caller's context is put back at the end.
    PropContextSet(property);
    EventContext* context = EvtActive();
    ASSERT_TEXT(context, "context");
    context->m_propContext = property;
    context->m_maxWait = EVT_MAX_WAIT_MS;
    context->m_wakeDelay = 0;
    context->m_flags.store(flags);
    context->m_created = EvtNowMs();
    context->m_lastRun.store(context->m_created);
    context->m_statsStart = context->m_created;
    context->m_mapId = 0;
    if (!(flags & EVT_FLAG_PLAYBACK)) EvtQueueMarkSource(&context->m_queue);
    context->m_sched.m_priority = PriQTimeTie{context->m_created, s_sequence.fetch_add(1)};
    if (recordFile) EvtRecStart(&context->m_recorder, recordFile, EVT_REC_FILE_LIMIT);
    if (reader) {
        context->m_playbackReader = reader;
        reader->attach(reader, context);
    }
    EventAddHandler(EVENT_START, startHandler, 0);
    // A live context gets its start event through its own queue, with the wall clock in two halves
    // and the creation time as the starting clock. A playback context takes its start from the
    // recording, or from EvtPlaybackExhausted when the recording held none.
    if (!(flags & EVT_FLAG_PLAYBACK)) {
        uint64_t realTime = ExeTimeGetFileTime();
        uint32_t start[4] = {(uint32_t)realTime, (uint32_t)(realTime >> 32), context->m_created, a};
        EvtQueuePost(&context->m_queue, EVENT_START, sizeof(start), start, a, b);
    }
    PropContextSet(previous);
    return context;
}

// Puts a new context into the scheduler; after the quit request it ends at once instead, so
// that the quit event still follows the last context.
static void EvtContextSchedule(EventContext* context) {
    {
        // The test and the insertion share one hold of the lock. A quit request comes either
        // before, and is seen here, or after, and finds the context in the queue to wake. The
        // destruction below happens outside the lock because EvtSlotDestroy takes it again.
        std::lock_guard<std::mutex> hold(s_eventLock);
        if (!s_quit.load()) {
            s_contexts.Insert(context);
            return;
        }
    }
    EvtContextDestroy(context);
}

void EventCreate(EventHandler startHandler, uint32_t a, const void* b, const char16_t* recordFile) {
    ASSERT_TEXT(!PropContextGet(), "!PropContextGet()");
    ASSERT_TEXT(startHandler, "createHandler");
    EvtContextSchedule(EvtContextCreate(EVT_FLAG_INTERACTIVE, startHandler, a, b, recordFile, nullptr));
}

void EventCreatePlayback(EventHandler startHandler, const char16_t* playbackFile) {
    ASSERT_TEXT(PropIsDefault(), "PropIsDefault()");
    ASSERT_TEXT(startHandler, "createHandler");
    ASSERT_TEXT(playbackFile, "recordFilename");
    uint32_t flags = EVT_FLAG_INTERACTIVE | EVT_FLAG_PLAYBACK | EVT_FLAG_END_WITH_PLAYBACK;
    EvtContextSchedule(EvtContextCreate(flags, startHandler, 0, nullptr, nullptr, EvtFileCreateReader(playbackFile)));
}

EventContext* EventContextGetActive() {
    ASSERT_TEXT(PropContextGet(), "PropContextGet()");
    EventContext* context = EvtActive();
    ASSERT_TEXT(context, "context");
    return context;
}

bool EventIsPlayback() { return EventContextGetActive()->m_flags.load() & EVT_FLAG_PLAYBACK; }

void EventSetPlaybackUnpaced() { EventContextGetActive()->m_flags.fetch_or(EVT_FLAG_UNPACED); }

void EventSetMapId(uint32_t mapId) { EventContextGetActive()->m_mapId = mapId; }

void EventContextSetMission(uint32_t mission) { EventContextGetActive()->m_mission = mission; }

void EventSetExitCallback(EventExitCallback callback) { s_exitCallback.store(callback); }

void EventSetFrameRate(uint32_t fps) {
    s_frameRate.store(fps);
    // The period is in whole microseconds: 60 frames per second gives 16666. A rate of 0 gives
    // period 0, which means no pacing, and avoids the division by zero.
    s_framePeriodUs.store(fps ? 1000000 / fps : 0);
}

void EventQuit() {
    EventContext* active = EvtActive();
    // A quit asked for by code running in a playback context is ignored, so replaying a session
    // does not end the process through this call.
    if (active && (active->m_flags.load() & EVT_FLAG_PLAYBACK)) return;
    bool none;
    {
        std::lock_guard<std::mutex> hold(s_eventLock);
        s_quit.store(1);
        // With no context left nothing would ever reach the last-context path in EvtSlotDestroy,
        // so IoQuit is called here instead. It is called after the lock is released.
        none = !s_contextCount;
        if (!none) EvtWakeAllLocked();
    }
    if (none) IoQuit();
}

void EventContextQuit() {
    EventContext* context = EventContextGetActive();
    EvtQueuePost(&context->m_queue, EVENT_QUIT, 0, nullptr);
    std::lock_guard<std::mutex> hold(s_eventLock);
    EvtSetDue(context, context->m_lastRun.load());
}

bool EventPost(EventContext* context, uint32_t target, uint32_t code, const void* data, uint32_t bytes) {
    ASSERT_TEXT(context, "context");
    uint32_t flags = context->m_flags.load();
    // Untargeted posts in a playback context report success without being queued; queueing them as
    // well would deliver them twice.
    if ((flags & EVT_FLAG_PLAYBACK) && !target) return true;  // the recording holds these
    const void* pieces[1] = {data};
    uint32_t lengths[1] = {bytes};
    // False means that the event was not queued; the context is not woken then. With a wake delay,
    // posts are gathered into one run: last run at 1000 and a delay of 50 make posts at 1010 and
    // 1020 both ask for 1050.
    if (!EvtQueueAppendApp(&context->m_queue, target, code, 1, pieces, lengths)) return false;
    // The interactive context runs every frame; another one wakes for the post.
    if (!(flags & EVT_FLAG_INTERACTIVE))
        EvtContextWakeAt(context, context->m_wakeDelay ? context->m_lastRun.load() + context->m_wakeDelay : EvtNowMs());
    return true;
}

void EventSignalMarker(EventContext* context, uint32_t marker) {
    // In a live context the marker is an ordinary event and so lands in the recording at this
    // point. In playback the call only notes that the work is done, and EvtReplay holds the
    // recorded marker back until then.
    if (!(context->m_flags.load() & EVT_FLAG_PLAYBACK)) {
        EvtQueuePost(&context->m_queue, EVENT_MARKER, sizeof(marker), &marker);
        return;
    }
    bool awaited;
    {
        std::lock_guard<std::mutex> hold(context->m_markerLock);
        context->m_markers.SetBit(marker);
        // Read under the lock that guards the bits. EvtReplay stores the awaited marker before it
        // tests the bit under the same lock, so at least one side sees the other.
        awaited = context->m_awaitedMarker.load() == marker;
    }
    if (awaited)
        EvtContextWakeAt(context, context->m_wakeDelay ? context->m_lastRun.load() + context->m_wakeDelay : EvtNowMs());
}

bool EventPlaybackFeed(EventContext* context, const void* data, uint32_t* bytes) {
    ASSERT_TEXT(data, "streamData");
    ASSERT_TEXT(bytes, "streamBytes");
    // The size goes in and out through bytes: the amount offered is saved here and the variable is
    // cleared before EvtQueueFeed reports through it. The context is woken whether or not the data
    // was taken.
    uint32_t available = *bytes;
    *bytes = 0;
    bool taken = EvtQueueFeed(&context->m_playbackQueue, data, available, bytes);
    EvtContextWakeAt(context, EvtNowMs());
    return taken;
}

// Chooses when a context that has just run should run again, always counted from its last run. The
// order of the tests matters: an event that EvtReplay put back leaves the playback queue
// non-empty, so the two waiting cases must be tested before that queue, or the context would run
// again at once.
uint32_t EvtContextNextDue(EventContext* context) {
    uint32_t lastRun = context->m_lastRun.load();
    uint32_t flags = context->m_flags.load();
    uint32_t longWait = std::max(context->m_maxWait, context->m_wakeDelay);
    if (flags & EVT_FLAG_INTERACTIVE) {
        uint64_t period = s_framePeriodUs.load();
        int64_t remaining = (int64_t)period - (int64_t)(EvtNowUs() - context->m_frameStart);
        // Rounded down to whole milliseconds: a period of 16666 with 4200 microseconds used leaves
        // 12466, so the context is due in 12 ms. EvtSchedule waits out the fraction by spinning.
        return period && remaining > 0 ? lastRun + (uint32_t)(remaining / 1000) : lastRun;
    }
    if (s_quit.load()) return lastRun;
    if (flags & EVT_FLAG_PLAYBACK_WAITS) return lastRun + longWait;
    if (context->m_awaitedMarker.load()) return lastRun + EVT_MAX_WAIT_MS;
    if (!EvtQueueIsEmpty(&context->m_playbackQueue)) return lastRun + context->m_wakeDelay;
    if (context->m_playbackReader) return lastRun + EVT_MAX_WAIT_MS;
    if (!EvtQueueIsEmpty(&context->m_queue)) return lastRun + context->m_wakeDelay;
    uint32_t due = 0;
    if (EvtTimerNextDue(context, &due)) {
        // The timer's distance is measured on the context's own clock and then added to the last
        // run: clock 5000 and due 5030 give 30 ms. An overdue timer is clamped to 0.
        int32_t untilDue = (int32_t)(due - context->m_clock);
        if (untilDue < (int32_t)context->m_maxWait) return lastRun + (uint32_t)std::max(untilDue, 0);
    }
    return lastRun + longWait;
}

// Microseconds left of the interactive context's frame period; negative when it is over.
static int64_t EvtFrameRemainingUs(const EventContext* context) {
    return (int64_t)s_framePeriodUs.load() - (int64_t)(EvtNowUs() - context->m_frameStart);
}

// Runs the due contexts one after another, earliest first, and returns the milliseconds until it
// wants to be called again. It stops at the first root that may not run yet, since the others in
// the queue are due no earlier.
uint32_t EvtSchedule(uint32_t now, uint32_t workerNumber) {
    // Zero marks a context that no worker has run yet in m_boundWorker, so it cannot be a worker's
    // number.
    ASSERT_TEXT(workerNumber, "threadId");
    uint32_t sequence = s_sequence.fetch_add(1);
    bool interactiveTurn = false;
    bool haveNextDue = false;
    uint32_t nextDue = 0;
    uint32_t result = EVT_NO_WAIT;
    std::unique_lock<std::mutex> hold(s_eventLock);
    while (EventContext* context = s_contexts.Root()) {
        bool interactive = context->m_flags.load() & EVT_FLAG_INTERACTIVE;
        if (interactive) {
            // The interactive context stays on the worker that ran it first: the game thread.
            if (context->m_boundWorker && context->m_boundWorker != workerNumber) {
                // A worker other than the game thread does not look past an interactive root; it
                // asks to be called again in 1 ms.
                result = 1;
                break;
            }
            context->m_boundWorker = workerNumber;
            interactiveTurn = true;
            result = 0;
        } else {
            // Earlier contexts in this call may have taken a while, so the time is read again
            // before the due test.
            now = EvtNowMs();
        }
        // Scheduled during this call: it waits for the next one, so no context runs twice.
        uint32_t due = EvtDue(context);
        if ((int32_t)(sequence - context->m_sched.m_priority.tie) < 1 || (int32_t)(now - due) < 0) {
            result = (int32_t)(due - now) > 0 ? due - now : 0;
            // With no frame rate set the interactive context runs as often as it can, so no wait
            // is handed to the sleep below.
            if (interactive && !s_frameRate.load()) result = 0;
            break;
        }
        if (interactive && s_frameRate.load()) {
            int64_t remaining = EvtFrameRemainingUs(context);
            if (remaining > EVT_SPIN_US) {
                result = 1;
                break;
            }
            uint64_t counter = EvtNowUs();
            while ((int64_t)s_framePeriodUs.load() - (int64_t)(counter - context->m_frameStart) > 0)
                counter = EvtNowUs();
            // The next period counts from the moment the spin ended, so a late frame is not made
            // up by shorter ones after it.
            context->m_frameStart = counter;
        }
        s_contexts.RemoveAt(0);
        // Handlers call EventPost, EventQuit and others that take s_eventLock, and the mutex is
        // not recursive; running the context with it held would deadlock.
        hold.unlock();
        ErrDumpThreadFilter outer = ErrDumpSetThreadFilter({EvtContextFaultFilter, context});
        bool alive = EventContextRun(context, now);
        ErrDumpSetThreadFilter(outer);
        hold.lock();
        // When the run returns false the context has been deleted. From here on only the local
        // copy of its interactive flag may be used.
        if (alive) {
            context->m_sched.m_priority = PriQTimeTie{EvtContextNextDue(context), s_sequence.fetch_add(1)};
            s_contexts.Insert(context);
        }
        if (!interactive) {
            haveNextDue = s_contexts.Root() != nullptr;
            if (haveNextDue) nextDue = EvtDue(s_contexts.Root());
        } else if (alive && s_frameRate.load()) {
            int64_t remaining = EvtFrameRemainingUs(context);
            if (remaining > 0) result = (uint32_t)(remaining / 1000);
        }
    }
    hold.unlock();
    // EventContextRun leaves its property context current on this thread. Clearing it keeps later
    // code on the worker from acting on a context that is not running or no longer exists.
    PropContextSet(nullptr);
    if (interactiveTurn && result) {
        // The game thread never hands a wait back to the executive: it gives up its time
        // slice, or sleeps 1 ms when the next frame is 2 ms or more away.
        IoSleep(result == 1 ? 0 : 1);
        result = 0;
    }
    if (haveNextDue) {
        // The wait is shortened to the next due time and capped: 5 ms ahead returns at most 5, 40
        // ms ahead at most 16. An overdue context returns 0.
        int32_t untilNext = (int32_t)(nextDue - now);
        result = untilNext > 0 ? std::min({result, (uint32_t)untilNext, EVT_MAX_IDLE_WAIT_MS}) : 0;
    }
    ASSERT_TEXT(!interactiveTurn || !result, "!isInteractive || !sleep");
    return result;
}
