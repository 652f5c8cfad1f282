/*
 * Runs a named worker thread and measures how busy a thread is. Start creates the OS thread and
 * waits until Main reports in; Main then repeats the entry or Run, held back by the semaphore or
 * the period, until Stop clears m_running, wakes it and joins. The mutex and condition variable
 * serve both the start handshake and the period wait. CpuMeter is separate: its owner brackets
 * work with Start and Stop, and other threads read the published figure.
 */
#include "Mixer/MixThread.h"

#include <cstring>

#include "Mixer/MixMem.h"

namespace IMixer {

MIX_RESULT Thread::Start(const char* name, Entry entry, void* argument, int32_t priority, uint32_t stackSize,
                         bool useWake, uint32_t periodMs) {
    if (priority < -2 || priority > 3) return MIX_ERR_BAD_PARAM;
    m_entry = entry;
    m_argument = argument;
    m_periodMs = periodMs;
    m_running.store(false);
    m_started = false;
    if (useWake) {
        MIX_RESULT r = OsSemaphoreCreate(&m_wake);
        if (r != MIX_OK) return r;
    }
    // Copying one byte less than the buffer keeps its last zero as terminator for a long name.
    strncpy(m_name, name ? name : "?????", sizeof m_name - 1);
    MIX_RESULT r = OsThreadCreate(m_name, &Thread::Main, this, priority, stackSize, &m_thread);
    if (r != MIX_OK) {
        if (m_wake) OsSemaphoreDestroy(m_wake);
        m_wake = nullptr;
        return r;
    }
    // Without this wait, a Stop right after Start could clear m_running before Main sets it, and
    // the join would then wait on a thread that keeps looping.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_started; });
    return MIX_OK;
}

void Thread::Main(void* p) {
    Thread* self = (Thread*)p;
    uint32_t id = OsThreadId();
    MixMem().ThreadSlot(id);
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_running.store(true, std::memory_order_release);
        self->m_started = true;
    }
    self->m_changed.notify_all();
    do {
        if (self->m_wake) OsSemaphoreWait(self->m_wake);
        // Stop signals the same semaphore, so a wake may mean leave rather than work.
        if (!self->IsRunning()) break;
        if (self->m_entry) self->m_entry(self->m_argument);
        else self->Run();
        if (self->m_periodMs) {
            // The period is a wait that Stop cuts short, so stopping never waits it out.
            std::unique_lock<std::mutex> lock(self->m_mutex);
            self->m_changed.wait_for(lock, std::chrono::milliseconds(self->m_periodMs),
                                     [self] { return !self->IsRunning(); });
        }
    } while (self->IsRunning());
    MixMem().ReleaseThreadSlot(id);
}

MIX_RESULT Thread::Stop() {
    if (!m_thread) return MIX_OK;
    {
        // Changing the flag under the mutex means the period wait cannot test it, miss the
        // notification and then sleep on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running.store(false, std::memory_order_release);
    }
    m_changed.notify_all();
    if (m_wake) OsSemaphoreSignal(m_wake);
    OsThreadJoin(m_thread);
    m_thread = nullptr;
    if (m_wake) OsSemaphoreDestroy(m_wake);
    m_wake = nullptr;
    return MIX_OK;
}

void Thread::Wake() {
    if (m_wake) OsSemaphoreSignal(m_wake);
}

void CpuMeter::Reset() {
    m_start = m_lastStop = m_excluded = m_suspendStart = 0;
    m_depth = 0;
    m_periodSum = m_busy = 0;
    m_usage.store(0, std::memory_order_relaxed);
    m_started = false;
}

void CpuMeter::Start() {
    m_start = OsClockUs();
    m_started = true;
}

void CpuMeter::Suspend() {
    if (!m_started) return;
    if (m_depth++ == 0) m_suspendStart = OsClockUs();
}

void CpuMeter::Resume() {
    if (!m_started || m_depth == 0) return;
    if (--m_depth == 0) {
        uint32_t now = OsClockUs();
        // The signed difference of unsigned clock values stays right when the counter wraps.
        if ((int32_t)(now - m_suspendStart) > 0) m_excluded += now - m_suspendStart;
    }
}

// Both sums decay by f each pass, and 1 - f scales them back to an average. At 95 percent, a
// steady 2500 us of work every 10000 us settles at 25.
void CpuMeter::Stop(uint32_t factorPercent) {
    float f = (float)factorPercent / 100.0f;
    uint32_t now = OsClockUs();
    float period = (int32_t)(now - m_lastStop) > 0 ? (float)(now - m_lastStop) : 0.0f;
    m_periodSum = period + f * m_periodSum;
    m_busy = f * m_busy;
    float denominator = m_periodSum * (1.0f - f);
    if ((int32_t)(now - m_start) > 0 && denominator > 0)
        m_busy += (float)(now - m_excluded - m_start) * 100.0f / denominator;
    m_lastStop = now;
    m_excluded = 0;
    m_depth = 0;
    m_started = false;
    m_usage.store((1.0f - f) * m_busy, std::memory_order_relaxed);
}

}  // namespace IMixer
