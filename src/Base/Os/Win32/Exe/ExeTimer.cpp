// The timer service. All timer state is under the timer lock; procedures run outside it on
// the timer thread. Deleted timers are freed by that thread, before it runs anything due,
// so a deleter never waits for the lock while a procedure runs unless it asks to wait.
// The thread sleeps on a condition variable of the lock, which lives as long as the
// process, so a wake-up after the shutdown finds nothing freed.
#include "Base/Os/Win32/Exe/ExeTimer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/PriQ.h"
#include "Base/Rtl/Prop.h"

// What a negative delay other than EXE_TIMER_NEVER becomes.
constexpr uint32_t EXE_TIMER_NEGATIVE_DELAY_MS = 120000;

struct ExeTimer {
    CPriLink<PriQKeyTime> priority;  // key: due time in process milliseconds
    ExeTimerProc proc;
    void* param;
    PropContext* context;
    CLink deleteLink;
    uint8_t negativeLogged;
};

static std::mutex s_timerLock;
static PriQ<ExeTimer, PriQKeyTime> s_timerProcs(LINK_OFFSET(ExeTimer, priority));
static List<ExeTimer> s_deleteList(LINK_OFFSET(ExeTimer, deleteLink));
// The timer whose procedure runs now, and a count of the calls made: a deleter waits only
// for its own timer's call, never for another timer that shares the procedure, and the
// count tells that call apart from a later timer that got the same address.
static ExeTimer* s_runningTimer;
static uint64_t s_runCount;
static std::condition_variable s_runDone;  // a procedure returned
// Set by ExeTimerCreate, ExeTimerSet and the shutdown; taken by the thread's wait (an
// auto-reset event under the lock).
static bool s_wakeSet;
static std::condition_variable s_wake;
static HThread s_thread;
static thread_local bool s_onTimerThread;
static bool s_running;

// A delay as a procedure or caller gave it: the negative ones other than "never" are logged
// once per timer. Returns the delay to use; called under the timer lock.
static uint32_t ExeTimerCheckDelay(ExeTimer* timer, uint32_t delayMs, bool* logNow) {
    if (delayMs == EXE_TIMER_NEVER || (int32_t)delayMs >= 0) return delayMs;
    if (!timer->negativeLogged) {
        timer->negativeLogged = 1;
        *logNow = true;
    }
    return EXE_TIMER_NEGATIVE_DELAY_MS;
}

static void ExeTimerLogNegative(ExeTimerProc proc) {
    LogMsgA(LOG_ERROR, "ExeTimer: negative sleep from %p", (void*)proc);
}

static void ExeTimerFreeDeleted() {
    while (ExeTimer* timer = s_deleteList.Head()) {
        s_deleteList.Unlink(timer);
        if (timer->priority.IsLinked()) s_timerProcs.RemoveNode(timer);
        delete timer;
    }
}

// Under the timer lock: the thread sleeps until woken, or for waitMs when that is not
// EXE_TIMER_NEVER.
static void ExeTimerSleep(std::unique_lock<std::mutex>& hold, uint32_t waitMs) {
    auto woken = [] { return s_wakeSet; };
    if (waitMs == EXE_TIMER_NEVER) s_wake.wait(hold, woken);
    else s_wake.wait_for(hold, std::chrono::milliseconds(waitMs), woken);
    s_wakeSet = false;
}

// Under the timer lock; the caller notifies s_wake once it has left the lock.
static void ExeTimerWakeLocked() { s_wakeSet = true; }

static uint32_t ExeTimerThreadProc(ExeThread*) {
    s_onTimerThread = true;
    std::unique_lock<std::mutex> hold(s_timerLock);
    while (s_running) {
        uint32_t wait = EXE_TIMER_NEVER;
        ExeTimerProc negative = nullptr;
        uint32_t now = ExeTimeGetMs();
        for (;;) {
            ExeTimerFreeDeleted();
            ExeTimer* timer = s_timerProcs.Root();
            if (!timer) break;
            int32_t untilDue = (int32_t)(timer->priority.m_priority - now);
            if (untilDue > 0) {
                wait = (uint32_t)untilDue;
                break;
            }
            s_timerProcs.RemoveAt(0);
            s_runningTimer = timer;
            ++s_runCount;
            hold.unlock();
            PropContextSet(timer->context);
            uint32_t next = timer->proc(timer->param);
            PropContextSet(nullptr);
            hold.lock();
            s_runningTimer = nullptr;
            s_runDone.notify_all();
            now = ExeTimeGetMs();
            bool logNow = false;
            next = ExeTimerCheckDelay(timer, next, &logNow);
            if (logNow) negative = timer->proc;
            if (next == EXE_TIMER_NEVER || timer->deleteLink.IsLinked()) continue;
            uint32_t due = now + next;
            // Re-scheduled during the call: the earlier of the two times wins.
            if (!timer->priority.IsLinked()) {
                timer->priority.m_priority = due;
                s_timerProcs.Insert(timer);
            } else if ((int32_t)(due - timer->priority.m_priority) <= 0) {
                s_timerProcs.SetPriority(timer, due);
            }
        }
        if (negative) {
            hold.unlock();
            ExeTimerLogNegative(negative);
            hold.lock();
        }
        if (s_running) ExeTimerSleep(hold, wait);
    }
    return 0;
}

void ExeTimerCreate(ExeTimer** timer, ExeTimerProc proc, uint32_t firstDelayMs, void* param, PropContext* context) {
    ExeTimer* created = new ExeTimer;
    created->proc = proc;
    created->param = param;
    created->context = context;
    created->negativeLogged = 0;
    *timer = created;
    IExe::RegisterAtExit();
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        if (!s_thread) {
            s_running = true;
            s_wakeSet = false;
            s_thread = ExeThreadCreate(ExeTimerThreadProc, nullptr, u"ExeTimer");
        }
        if (firstDelayMs != EXE_TIMER_NEVER) {
            created->priority.m_priority = ExeTimeGetMs() + firstDelayMs;
            s_timerProcs.Insert(created);
            wake = s_timerProcs.Root() == created;
            if (wake) ExeTimerWakeLocked();
        }
    }
    if (wake) s_wake.notify_one();
}

void ExeTimerSet(ExeTimer* timer, uint32_t delayMs, uint32_t flags) {
    bool wake = false;
    bool logNow = false;
    ExeTimerProc proc;
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        if (delayMs == EXE_TIMER_NEVER) {
            if (!(flags & EXE_TIMER_SET_EARLIER) && timer->priority.IsLinked()) s_timerProcs.RemoveNode(timer);
            return;
        }
        delayMs = ExeTimerCheckDelay(timer, delayMs, &logNow);
        uint32_t due = ExeTimeGetMs() + delayMs;
        if (!timer->priority.IsLinked()) {
            timer->priority.m_priority = due;
            s_timerProcs.Insert(timer);
        } else if (!(flags & EXE_TIMER_SET_EARLIER) || (int32_t)(due - timer->priority.m_priority) <= 0) {
            s_timerProcs.SetPriority(timer, due);
        }
        wake = s_timerProcs.Root() == timer;
        if (wake) ExeTimerWakeLocked();
        proc = timer->proc;
    }
    if (logNow) ExeTimerLogNegative(proc);
    if (wake) s_wake.notify_one();
}

void ExeTimerDelete(ExeTimer* timer, uint32_t wait) {
    std::unique_lock<std::mutex> hold(s_timerLock);
    ASSERT_TEXT(!timer->deleteLink.IsLinked(), "!timer->deleteLink.IsLinked()");
    s_deleteList.Link(timer, LIST_LINK_BEFORE, nullptr);
    if (!(wait & EXE_TIMER_DELETE_WAIT)) return;
    hold.unlock();
    IExe::AssertCanWait();
    // A procedure that deletes its own timer would wait for itself for ever.
    if (s_onTimerThread) return;
    hold.lock();
    // On the delete list the timer is never started again: only a call running now counts.
    if (s_runningTimer != timer) return;
    uint64_t call = s_runCount;
    s_runDone.wait(hold, [&] { return s_runningTimer != timer || s_runCount != call; });
}

void ExeTimerShutdown(uint32_t timeoutMs) {
    (void)timeoutMs;  // joining a thread has no time limit here; the thread ends at its next look
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        thread = s_thread;
        s_thread = nullptr;
        s_running = false;
        ExeTimerWakeLocked();
    }
    s_wake.notify_one();
    if (thread) ExeThreadJoin(thread);
    std::lock_guard<std::mutex> hold(s_timerLock);
    ExeTimerFreeDeleted();
    ASSERT_TEXT(!s_timerProcs.Root(), "!s_timerProcs.Root()");
    ASSERT_TEXT(!IExe::IdleProcCount(), "!s_idleProcs.Count()");
}

void IExe::TimerWake() {
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        ExeTimerWakeLocked();
    }
    s_wake.notify_one();
}

void ExeTestSetTimeMs(uint32_t ms) {
    IExe::TimeSetFake(true, ms);
    IExe::TimerWake();
}

void ExeTestUseRealTime() {
    IExe::TimeSetFake(false, 0);
    IExe::TimerWake();
}
