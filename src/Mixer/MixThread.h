// The library's named thread object and its CPU-usage meter. A Thread runs an entry
// function in a loop, once per wake of its semaphore or once per period, until Stop; it
// charges its allocations to its own memory-pool slot while it runs. Start and Stop come
// from the thread that owns the object; Wake from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Mixer/MixOs.h"

namespace IMixer {

class Thread {
public:
    typedef void (*Entry)(void* argument);

    // Starts the thread and returns once it runs. With `useWake` each pass waits for a
    // Wake; with a period (ms) passes are that far apart; with neither they follow each
    // other at once. MIX_ERR_BAD_PARAM for a priority outside -2..3, before any thread
    // exists. A null `entry` calls Run.
    MIX_RESULT Start(const char* name, Entry entry, void* argument, int32_t priority, uint32_t stackSize,
                     bool useWake, uint32_t periodMs);
    // Lets the current pass finish, wakes a waiting thread one last time so it can leave,
    // and waits for it to end. Succeeds at once when not running.
    MIX_RESULT Stop();
    void Wake();
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    const char* Name() const { return m_name; }

    virtual ~Thread() = default;
    virtual void Run() {}

private:
    static void Main(void* self);

    char m_name[256] = {};
    OsThread* m_thread = nullptr;
    std::atomic<bool> m_running{false};
    bool m_started = false;
    void* m_argument = nullptr;
    OsSemaphore* m_wake = nullptr;
    Entry m_entry = nullptr;
    uint32_t m_periodMs = 0;
    std::mutex m_mutex;  // the start handshake and the period's interruptible wait
    std::condition_variable m_changed;
};

// Share of wall time spent between Start and Stop, smoothed over passes; Suspend and
// Resume (nesting) leave time out. One thread uses a meter at a time.
class CpuMeter {
public:
    void Reset();
    void Start();
    void Suspend();
    void Resume();
    void Stop(uint32_t factorPercent = 95);
    // Any thread (the profiler reads the mixer's meter from the update thread).
    float Usage() const { return m_usage.load(std::memory_order_relaxed); }

private:
    uint32_t m_start = 0, m_lastStop = 0, m_excluded = 0, m_suspendStart = 0;
    int32_t m_depth = 0;
    float m_periodSum = 0, m_busy = 0;
    std::atomic<float> m_usage{0};
    bool m_started = false;
};

}  // namespace IMixer
