// Threading primitives of the platform layer: a re-entrant critical section and an event,
// as the executive and the Windows layer expect them. Any thread; an object is created and
// destroyed by its owner, never while another thread waits on it or holds it.
// Not here: named or cross-process objects (the single-instance guard has its own) and
// waits on several objects at once.
#pragma once

#include <cstdint>

constexpr uint32_t SYNC_WAIT_INFINITE = 0xFFFFFFFF;

// A lock its owning thread may enter again; each Enter needs its Leave. Leaving a
// critical section this thread does not hold is undefined: keep Enter and Leave paired.
class CSyncCritSect {
public:
    CSyncCritSect();
    ~CSyncCritSect();
    CSyncCritSect(const CSyncCritSect&) = delete;
    CSyncCritSect& operator=(const CSyncCritSect&) = delete;

    void Enter();
    bool TryEnter();  // false at once when another thread holds it
    void Leave();

private:
    struct Impl;
    Impl* m_impl;
};

// An event: signalled by Set until Reset (manual reset), or until one waiter is released
// (auto reset: Set wakes exactly one waiter, or the next one to come when none waits).
class CSyncEvent {
public:
    CSyncEvent(bool manualReset, bool signalled);
    ~CSyncEvent();
    CSyncEvent(const CSyncEvent&) = delete;
    CSyncEvent& operator=(const CSyncEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (SYNC_WAIT_INFINITE: no limit);
    // an auto-reset event is reset by the wait that takes it.
    bool Wait(uint32_t timeoutMs);

private:
    struct Impl;
    Impl* m_impl;
};
