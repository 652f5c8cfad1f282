// The timer service. All timer state is under the timer lock; procedures run outside it on
// the timer thread. Deleted timers are freed by that thread, before it runs anything due,
// so a deleter never waits for the lock while a procedure runs unless it asks to wait.
#include "Base/Os/Win32/Exe/ExeTimer.h"

#include <atomic>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/PriQ.h"
#include "Base/Rtl/Prop.h"
#include "Platform/Sync/Sync.h"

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
static std::atomic<ExeTimerProc> s_runningProc;  // polled without the lock by waiting deleters
static CSyncEvent* s_wake;                       // auto reset
static HThread s_thread;
static thread_local bool s_onTimerThread;
static std::atomic<bool> s_running;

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

static uint32_t ExeTimerThreadProc(ExeThread*) {
    s_onTimerThread = true;
    while (s_running.load()) {
        uint32_t wait = SYNC_WAIT_INFINITE;
        ExeTimerProc negative = nullptr;
        {
            std::unique_lock<std::mutex> hold(s_timerLock);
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
                s_runningProc.store(timer->proc);
                hold.unlock();
                PropContextSet(timer->context);
                uint32_t next = timer->proc(timer->param);
                PropContextSet(nullptr);
                s_runningProc.store(nullptr);
                hold.lock();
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
        }
        if (negative) ExeTimerLogNegative(negative);
        s_wake->Wait(wait);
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
            s_wake = new CSyncEvent(false, false);
            s_running.store(true);
            s_thread = ExeThreadCreate(ExeTimerThreadProc, nullptr, u"ExeTimer");
        }
        if (firstDelayMs != EXE_TIMER_NEVER) {
            created->priority.m_priority = ExeTimeGetMs() + firstDelayMs;
            s_timerProcs.Insert(created);
            wake = s_timerProcs.Root() == created;
        }
    }
    if (wake) s_wake->Set();
}

void ExeTimerSet(ExeTimer* timer, uint32_t delayMs, uint32_t flags) {
    bool wake = false;
    bool logNow = false;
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
    }
    if (logNow) ExeTimerLogNegative(timer->proc);
    if (wake) s_wake->Set();
}

void ExeTimerDelete(ExeTimer* timer, uint32_t wait) {
    ExeTimerProc proc;
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        ASSERT_TEXT(!timer->deleteLink.IsLinked(), "!timer->deleteLink.IsLinked()");
        s_deleteList.Link(timer, LIST_LINK_BEFORE, nullptr);
        proc = timer->proc;
    }
    if (!(wait & EXE_TIMER_DELETE_WAIT)) return;
    IExe::AssertCanWait();
    // A procedure that deletes its own timer would wait for itself for ever.
    if (s_onTimerThread) return;
    while (s_runningProc.load() == proc) IoSleep(1);
}

void ExeTimerShutdown(uint32_t timeoutMs) {
    (void)timeoutMs;  // joining a thread has no time limit here; the thread ends at its next look
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(s_timerLock);
        thread = s_thread;
        s_thread = nullptr;
        s_running.store(false);
    }
    if (thread) {
        s_wake->Set();
        ExeThreadJoin(thread);
        delete s_wake;
        s_wake = nullptr;
    }
    std::lock_guard<std::mutex> hold(s_timerLock);
    ExeTimerFreeDeleted();
    ASSERT_TEXT(!s_timerProcs.Root(), "!s_timerProcs.Root()");
    ASSERT_TEXT(!IExe::IdleProcCount(), "!s_idleProcs.Count()");
}

void IExe::TimerWake() {
    std::lock_guard<std::mutex> hold(s_timerLock);
    if (s_wake) s_wake->Set();
}

void ExeTestSetTimeMs(uint32_t ms) {
    IExe::TimeSetFake(true, ms);
    IExe::TimerWake();
}

void ExeTestUseRealTime() {
    IExe::TimeSetFake(false, 0);
    IExe::TimerWake();
}
