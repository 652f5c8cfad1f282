// The reader/writer lock: many readers at once, or one writer. A reader that finds no
// writer holding or waiting takes the lock with one compare-and-exchange and never blocks;
// readers wait only while a writer holds the lock or waits for it. Neither side may be
// entered again by a thread that holds it (a waiting writer would block a re-entering
// reader for ever). Any thread; the owner creates and destroys the lock while nobody holds
// or waits for it ("!m_status").
#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore>

#include "Platform/Sync/Sync.h"

class CLock {
public:
    CLock();
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void EnterRead();
    // Fails "CLock: reader not owned" when no reader holds the lock.
    void LeaveRead();
    void EnterWrite();
    // Fails "CLock: writer not owned" when no writer holds the lock.
    void LeaveWrite();

    // The status word as it is now (CLOCK_* fields), for tests and diagnostics.
    uint32_t GetStatus() const { return m_status.load(); }

private:
    std::atomic<uint32_t> m_status;              // changed only by compare-and-exchange
    std::counting_semaphore<1024> m_readers{0};  // waiting readers block here
    CSyncEvent m_writer{false, false};           // auto reset: set for a waiting writer
};

// Fields of the status word.
constexpr uint32_t CLOCK_READERS_ACTIVE = 0x3FF;     // bits 0-9: readers holding the lock
constexpr uint32_t CLOCK_READER_WAITING = 1u << 10;  // one unit of bits 10-19
constexpr uint32_t CLOCK_READERS_WAITING = 0x3FFu << 10;
constexpr uint32_t CLOCK_WRITER_WAITING = 1u << 20;  // one unit of bits 20-29
constexpr uint32_t CLOCK_WRITERS_WAITING = 0x3FFu << 20;
constexpr uint32_t CLOCK_WRITER_HOLDS = 1u << 31;
