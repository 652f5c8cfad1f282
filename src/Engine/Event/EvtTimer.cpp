// Event timers: one-shot timers on a context's clock, run at the end of a frame just before
// the after-frame tick. Only the thread running the context touches them.
#include "Base/Rtl/Err.h"
#include "Engine/Event/EvtInternal.h"

// The whole milliseconds of `seconds`, kept inside the clock's signed range.
static int32_t EvtTimerDelayMs(float seconds) {
    double ms = (double)seconds * 1000.0;
    if (!(ms > -2147483648.0)) return ms != ms ? 0 : INT32_MIN;
    if (ms >= 2147483647.0) return INT32_MAX;
    return (int32_t)ms;
}

void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param) {
    EventContext* context = EvtActive();
    ASSERT_TEXT(context, "context");
    ASSERT_TEXT(handler, "handler");
    EvtTimerRec* timer = new EvtTimerRec;
    timer->handler = handler;
    timer->param = param;
    timer->start = context->m_clock;
    timer->node.m_priority = context->m_clock + (uint32_t)EvtTimerDelayMs(seconds);
    context->m_timers.Insert(timer);
    uint32_t flags = context->m_flags.load();
    if ((flags & (EVT_FLAG_INTERACTIVE | EVT_FLAG_PLAYBACK)) || context->m_timers.Root() != timer) return;
    // A context that sleeps until its next timer must wake for this one.
    uint32_t due = 0;
    ASSERT_TEXT(EvtTimerNextDue(context, &due), "timerValid");
    EvtContextWakeAt(context, context->m_lastRun.load() + (due - context->m_clock));
}

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    EventContext* context = EvtActive();
    ASSERT_TEXT(context, "context");
    for (uint32_t i = 0; i < context->m_timers.Count(); ++i) {
        EvtTimerRec* timer = context->m_timers.At(i);
        if (timer->handler != handler || timer->param != param) continue;
        context->m_timers.RemoveAt(i);
        delete timer;
        return;
    }
}

void EvtTimerRunDue(EventContext* context, uint32_t now) {
    while (EvtTimerRec* timer = context->m_timers.Root()) {
        if ((int32_t)(timer->node.m_priority - now) > 0) return;
        context->m_timers.RemoveAt(0);
        EventTimerPayload payload{timer->param, (float)((now - timer->start) / 1000.0)};
        EventHandler handler = timer->handler;
        delete timer;
        ASSERT_TEXT(handler, "handler");
        uint32_t stop = 0;
        EventRecord record{0, EVENT_TIMER, sizeof(payload), &stop, nullptr};
        handler(&record, &payload);
    }
}

bool EvtTimerNextDue(EventContext* context, uint32_t* due) {
    EvtTimerRec* timer = context->m_timers.Root();
    if (!timer) return false;
    *due = timer->node.m_priority;
    return true;
}

void EvtTimerFreeAll(EventContext* context) {
    while (EvtTimerRec* timer = context->m_timers.Root()) {
        context->m_timers.RemoveAt(0);
        delete timer;
    }
}
