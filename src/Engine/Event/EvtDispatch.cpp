// One run of a context, the delivery of its events and the dispatch to handlers.
#include <cstring>

#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EvtInternal.h"

// The payload sizes of the event ids; the recording form relies on them.
constexpr uint32_t V = EVT_NOT_FIXED;
// The position in the table is the event id, so an entry added in the middle would shift the sizes
// of the ids after it.
const uint32_t s_sizeof[EVENT_IDS] = {
    4,  4, 4,  12, V,  4,  0,  16, 0, 0,   // 0-9
    8,  4, 4,  16, 8,  8,  V,  0,  V, 12,  // 10-19
    12, V, 0,  12, V,  4,  12, 12, 0, 24,  // 20-29
    24, 0, 24, 24, 24, 8,  V,  0,  0, 8,   // 30-39
    0,  8, 0,  20, 20, 20, 4,  8,          // 40-47
};

EventContext::EventContext() : m_timers(LINK_OFFSET(EvtTimerRec, node)) {
    // The lists link through a member of the record, so each needs that member's offset before
    // anything is linked.
    for (List<EvtHandlerRec>& list : m_dispatch) list.SetLinkOffset(LINK_OFFSET(EvtHandlerRec, link));
}

// Deletes every record still linked. No dispatch may be in progress, because its cursor is a
// linked record on the stack; EventContextRun destroys the context only after its deliveries have
// returned.
EventContext::~EventContext() {
    for (List<EvtHandlerRec>& list : m_dispatch) {
        while (EvtHandlerRec* handler = list.Head()) {
            list.Unlink(handler);
            delete handler;
        }
    }
}

// Copies the value out, so the payload need not be aligned. The caller checks that the payload
// reaches past the offset.
static uint32_t EvtLoad32(const void* payload, uint32_t offset) {
    uint32_t value;
    memcpy(&value, (const uint8_t*)payload + offset, sizeof(value));
    return value;
}

void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority) {
    ASSERT_TEXT(id < EVENTS, "id < EVENTS");
    ASSERT_TEXT(id != EVENT_TIMER, "id != EVENT_TIMER");
    ASSERT_TEXT(handler, "handler");
    List<EvtHandlerRec>& list = EventContextGetActive()->m_dispatch[id];
    // Handlers are kept by falling priority, equal ones in the order they were added: with 10, 5,
    // 5 in the list a new 5 goes last and a new 7 goes after the 10. Cursor records carry no real
    // priority and are stepped over.
    EvtHandlerRec* before = list.Head();
    while (before && (before->cursor || before->priority >= priority)) before = list.Next(before);
    list.Link(new EvtHandlerRec{0, handler, priority, {}}, LIST_LINK_BEFORE, before);
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
    ASSERT_TEXT(id < EVENTS, "id < EVENTS");
    List<EvtHandlerRec>& list = EventContextGetActive()->m_dispatch[id];
    for (EvtHandlerRec* rec = list.Head(); rec; rec = list.Next(rec)) {
        // Only the first match is removed, so a handler added twice needs two removals. Removing
        // one that is not there does nothing.
        if (rec->cursor || rec->handler != handler) continue;
        list.Unlink(rec);
        delete rec;
        return;
    }
}

// Walks the handlers of id with a cursor record in the list, so handlers may add or remove
// handlers meanwhile: one added after the cursor is called in this dispatch.
static void EvtDispatchTo(EventContext* context, uint32_t id, uint32_t bytes, const void* payload, uint32_t mode,
                          void* extra) {
    ASSERT_TEXT(id < arrsize(context->m_dispatch), "id < arrsize(m_handler)");
    List<EvtHandlerRec>& list = context->m_dispatch[id];
    EvtHandlerRec cursor{1, nullptr, 0, {}};
    list.Link(&cursor, LIST_LINK_AFTER, nullptr);
    uint32_t stop = 0;
    EventRecord record{mode, id, bytes, &stop, extra};
    while (EvtHandlerRec* rec = list.Next(&cursor)) {
        if (rec->cursor) break;  // another dispatch's place: the rest is its to walk
        // The cursor moves past the record before the handler is called, so a handler may remove
        // itself: the walk goes on from the cursor and does not touch the deleted record.
        list.Link(&cursor, LIST_LINK_AFTER, rec);
        rec->handler(&record, payload);
        if (stop) break;
    }
    list.Unlink(&cursor);
}

// Delivers one event inside a run: the state it carries, its recording, its handlers.
// Payloads from a recording are checked before they are read.
static void EvtDeliver(EventContext* context, uint32_t id, uint32_t bytes, const void* payload, uint32_t mode,
                       void* extra = nullptr) {
    // Comes before the handlers, so the input state they ask for already includes this event.
    EvtOsDeliver(id, bytes, payload);
    uint32_t flags = context->m_flags.load();
    switch (id) {
        case EVENT_FRAME:
            // The clock moves only by delivered frame events and only after the start. A replay
            // therefore goes through the same clock values as the recorded run.
            if (bytes >= 4 && (flags & EVT_FLAG_STARTED)) context->m_clock = TimeAdvance(EvtLoad32(payload, 0));
            break;
        case EVENT_AFTER_FRAME: EvtTimerRunDue(context, context->m_clock); break;
        case EVENT_START: {
            // Only the first usable start sets the clocks; a later one, or one with a zero wall
            // clock, still goes to the handlers but changes no state. The started flag is what
            // lets EventContextRun run frames.
            if (bytes < 16 || (flags & EVT_FLAG_STARTED)) break;
            uint64_t realTime = EvtLoad32(payload, 0) | (uint64_t)EvtLoad32(payload, 4) << 32;
            if (!realTime) break;
            uint32_t clock = EvtLoad32(payload, 8);
            TimeSetReal(realTime, clock);
            context->m_clock = context->m_clockStart = clock;
            context->m_flags.fetch_or(EVT_FLAG_STARTED);
            break;
        }
        case EVENT_QUIT: context->m_flags.fetch_or(EVT_FLAG_QUITTING); break;
        case EVENT_PLAYBACK_START: context->m_flags.fetch_or(EVT_FLAG_PLAYBACK_STARTED); break;
        case EVENT_TIMER_CHECK: {
            if (bytes < 8) break;
            // The event's pair comes first, then the pair this context holds now. In a live frame
            // the payload is a copy of m_check, so the two agree; in a replay the payload comes
            // from the recording and a mismatch is reported as EVENT_PLAYBACK_DIFF.
            uint32_t diff[4] = {EvtLoad32(payload, 0), EvtLoad32(payload, 4), context->m_check[0], context->m_check[1]};
            if (diff[0] != diff[2] || diff[1] != diff[3])
                EvtDispatchTo(context, EVENT_PLAYBACK_DIFF, sizeof(diff), diff, mode, nullptr);
            break;
        }
        default: break;
    }
    EvtRec* recorder = &context->m_recorder;
    // The event is recorded before its handlers run, and so before a secret payload is cleared
    // below. If the append fails, recording stops and the event is still delivered.
    if (recorder->fileName[0] && !EvtRecAppend(recorder, id, bytes, payload, (mode & EVENT_MODE_SOURCE) != 0))
        EvtRecStop(recorder);
    // Ids from EVENTS up have no handler list; for them the state change and the recording are all
    // there is.
    if (id >= EVENTS) return;
    uint32_t modeBits = (mode << EVT_FLAG_MODE_SHIFT) & EVT_FLAG_MODE_MASK;
    // Other threads may change flags meanwhile. The exchange fails if they did and reloads old, so
    // the mode bits are replaced without losing another flag.
    uint32_t old = context->m_flags.load();
    while (!context->m_flags.compare_exchange_weak(old, (old & ~EVT_FLAG_MODE_MASK) | modeBits)) {
    }
    EvtDispatchTo(context, id, bytes, payload, mode, extra);
    // A secret lives in the queue's buffer only until its handlers have seen it.
    if (EvtRecIsSecret(id, bytes, payload)) MemClearBytes((void*)payload, bytes);
}

static bool EvtQuitting(EventContext* context) { return context->m_flags.load() & EVT_FLAG_QUITTING; }

// Delivers the live queue's events in order.
static void EvtDrainLive(EventContext* context) {
    // A quit event does not cut the drain short: the events queued behind it are still delivered,
    // and the callers test for quitting afterwards.
    EvtQueueReader reader;
    EvtQueueBeginRead(&context->m_queue, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source))
        EvtDeliver(context, id, bytes, payload, source ? EVENT_MODE_SOURCE : 0);
    EvtQueueEndRead(&reader);
}

// Replays the recorded events queued for a playback context, pausing where the recording
// is ahead of real time or waits for a completion marker that has not arrived.
static void EvtReplay(EventContext* context) {
    context->m_flags.fetch_and(~EVT_FLAG_PLAYBACK_WAITS);
    EvtQueueReader reader;
    EvtQueueBeginRead(&context->m_playbackQueue, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source)) {
        uint32_t mode = EVENT_MODE_REPLAYED | (source ? EVENT_MODE_SOURCE : 0);
        if (id == EVENT_FRAME && bytes >= 4 && !(context->m_flags.load() & EVT_FLAG_UNPACED)) {
            // Both sides are times since their own start. Created at 1000 and now 1500 gives 500
            // real; a clock of 8500 that began at 8000 with a tick of 16 gives 516 recorded. The
            // tick is 16 ms early, so it is put back and EvtContextNextDue uses the 16 as the
            // wait.
            uint32_t real = context->m_lastRun.load() - context->m_created;
            uint32_t recorded = context->m_clock + EvtLoad32(payload, 0) - context->m_clockStart;
            if ((int32_t)(real - recorded) < 0) {
                context->m_maxWait = recorded - real;
                context->m_flags.fetch_or(EVT_FLAG_PLAYBACK_WAITS);
                EvtQueueUnread(&reader, id, bytes, source);
                break;
            }
        }
        if (id == EVENT_AFTER_FRAME) {
            // Live events enter a replay just before the after-frame tick, the same place they
            // have in EvtFrame.
            EvtDrainLive(context);
            if (EvtQuitting(context)) break;
        }
        if (id == EVENT_MARKER && bytes >= 4) {
            uint32_t marker = EvtLoad32(payload, 0);
            // Published before the bit is tested, so a signal that comes after the test finds the
            // marker awaited.
            context->m_awaitedMarker.store(marker);
            bool arrived;
            {
                std::lock_guard<std::mutex> hold(context->m_markerLock);
                arrived = context->m_markers.Test(marker);
            }
            if (!arrived) {
                // The marker goes back to the front of the queue and is tested again in the next
                // run; nothing recorded after it is delivered before then.
                EvtQueueUnread(&reader, id, bytes, source);
                break;
            }
            // Left set, it would keep EvtContextNextDue on the long wait for a marker that has
            // already arrived.
            context->m_awaitedMarker.store(0);
        }
        // A recorded quit must not end the replay: the end is decided by EvtPlaybackExhausted, or
        // by a live quit.
        if (id == EVENT_QUIT || id == 25 || id == EVENT_PLAYBACK_START) continue;
        EvtDeliver(context, id, bytes, payload, mode);
        if (EvtQuitting(context)) break;
    }
    EvtQueueEndRead(&reader);
    EvtPlaybackReader* playbackReader = context->m_playbackReader;
    // The reader is told how much is still queued. Once it returns false it is destroyed and the
    // pointer cleared, so EvtSlotDestroy does not destroy it again; the queued rest is replayed
    // before the playback counts as run out.
    if (playbackReader && !playbackReader->read(playbackReader, EvtQueueBytes(&context->m_playbackQueue))) {
        playbackReader->destroy(playbackReader);
        context->m_playbackReader = nullptr;
    }
}

// A frame: the tick, the live events, then (unless quitting) the due timers, the
// after-frame tick and the timer check.
static void EvtFrame(EventContext* context, uint32_t elapsed) {
    EvtDeliver(context, EVENT_FRAME, sizeof(elapsed), &elapsed, 0);
    EvtDrainLive(context);
    if (EvtQuitting(context)) return;
    // Drops a shorter wait left by the pacing in EvtReplay, which would otherwise still limit the
    // idle time of a context that has moved on to live frames.
    context->m_maxWait = EVT_MAX_WAIT_MS;
    // Cleared for each frame before the after-frame tick, whose handlers receive the array through
    // the extra pointer. It is read back only after they have returned.
    context->m_check[0] = context->m_check[1] = 0;
    EvtDeliver(context, EVENT_AFTER_FRAME, sizeof(elapsed), &elapsed, 0, context->m_check);
    uint32_t check[2] = {context->m_check[0], context->m_check[1]};
    EvtDeliver(context, EVENT_TIMER_CHECK, sizeof(check), check, 0);
}

// A playback context whose recording has run out: it ends, or makes up its start.
static bool EvtPlaybackExhausted(EventContext* context) {
    // Returns true when the quit was delivered and no frame may follow. Otherwise the context
    // carries on live in the same run; without a start event it would never reach EvtFrame.
    uint32_t flags = context->m_flags.load();
    if (flags & EVT_FLAG_END_WITH_PLAYBACK) {
        EvtDeliver(context, EVENT_QUIT, 0, nullptr, 0);
        return true;
    }
    if (!(flags & EVT_FLAG_STARTED)) {
        uint64_t realTime = ExeTimeGetFileTime();
        uint32_t start[6] = {(uint32_t)realTime, (uint32_t)(realTime >> 32), 0, context->m_lastRun.load(), 0, 0};
        EvtDeliver(context, EVENT_START, sizeof(start), start, 0);
    }
    if (!(context->m_flags.load() & EVT_FLAG_PLAYBACK_STARTED))
        EvtDeliver(context, EVENT_PLAYBACK_START, 0, nullptr, 0);
    return false;
}

bool EventContextRun(EventContext* context, uint32_t now) {
    if (now - context->m_statsStart > context->m_statsInterval) {
        uint32_t busyMs = (uint32_t)(context->m_lastBusyUs / 1000);
        context->m_lastBusyUs = context->m_busyUs;
        context->m_lastRunCount = context->m_runCount;
        context->m_load = (float)busyMs / (float)EVT_STATS_INTERVAL_MS;
        context->m_busyUs = 0;
        context->m_runCount = 0;
        context->m_statsStart = now;
    }
    ++context->m_runCount;
    uint64_t runStart = EvtNowUs();

    // A signed difference, so it holds across the clock's wrap and shows a time before the last
    // run as negative. That counts as 0, and a long stall is cut to EVT_MAX_WAIT_MS, so game time
    // falls behind rather than jumping.
    int32_t sinceLast = (int32_t)(now - context->m_lastRun.load());
    uint32_t elapsed = sinceLast < 1                              ? 0
                       : sinceLast > (int32_t)EVT_MAX_WAIT_MS - 1 ? EVT_MAX_WAIT_MS
                                                                  : (uint32_t)sinceLast;
    context->m_lastRun.store(now);
    // Makes this context the one EventContextGetActive returns to the handlers. It stays current
    // after the return; EvtSchedule clears it.
    PropContextSet(context->m_propContext);

    uint32_t flags = context->m_flags.load();
    // The window's messages are taken before the choice below, so they are also taken in a replay
    // and in the run that quits.
    if (flags & EVT_FLAG_INTERACTIVE) EvtOsPump(&context->m_queue);

    // A process-wide quit goes ahead of everything queued: the context gets EVENT_QUIT and nothing
    // else, then ends.
    if (EvtQuitRequested()) {
        EvtDeliver(context, EVENT_QUIT, 0, nullptr, 0);
    } else if (context->m_playbackReader || !EvtQueueIsEmpty(&context->m_playbackQueue)) {
        EvtReplay(context);
    } else if (!((flags & EVT_FLAG_PLAYBACK) && EvtPlaybackExhausted(context))) {
        // The flags are read again because EvtPlaybackExhausted may just have delivered the start.
        // The first run of a live context only drains its queue, which holds the start event;
        // frames begin with the next run.
        if (context->m_flags.load() & EVT_FLAG_STARTED) EvtFrame(context, elapsed);
        else EvtDrainLive(context);
    }

    if (EvtQuitting(context)) {
        // Deletes the context, so nothing may touch it afterwards; the false result tells
        // EvtSchedule not to queue it again.
        EvtContextDestroy(context);
        return false;
    }
    context->m_busyUs += EvtNowUs() - runStart;
    return true;
}
