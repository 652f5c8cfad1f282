#include "Base/Os/Win32/OsLock.h"

#include "Base/Rtl/Err.h"

// Every change of the status word is one compare-and-exchange, so the counts stay exact
// under any interleaving; the semaphore and the event only carry the blocking. A reader
// that counted itself as waiting is made active by the writer that releases it, so it
// returns from its wait holding the lock without looking at the word again.

CLock::CLock() : m_status(0) {}

CLock::~CLock() { ASSERT_TEXT(!m_status.load(), "!m_status"); }

void CLock::EnterRead() {
    uint32_t status = m_status.load();
    for (;;) {
        if (status & (CLOCK_WRITERS_WAITING | CLOCK_WRITER_HOLDS)) {
            if (!m_status.compare_exchange_weak(status, status + CLOCK_READER_WAITING)) continue;
            m_readers.acquire();
            return;
        }
        if (m_status.compare_exchange_weak(status, status + 1)) return;
    }
}

void CLock::LeaveRead() {
    uint32_t status = m_status.load();
    for (;;) {
        if (!(status & CLOCK_READERS_ACTIVE)) ErrAssertFailed("CLock: reader not owned", __FILE__, __LINE__);
        uint32_t next = status - 1;
        if (!m_status.compare_exchange_weak(status, next)) continue;
        if (!(next & CLOCK_READERS_ACTIVE) && (next & CLOCK_WRITERS_WAITING)) m_writer.Set();
        return;
    }
}

void CLock::EnterWrite() {
    uint32_t status = m_status.load();
    bool counted = false;  // counted in the waiting writers
    for (;;) {
        if (!(status & (CLOCK_READERS_ACTIVE | CLOCK_WRITER_HOLDS))) {
            uint32_t next = (status | CLOCK_WRITER_HOLDS) - (counted ? CLOCK_WRITER_WAITING : 0);
            if (m_status.compare_exchange_weak(status, next)) return;
            continue;
        }
        if (!counted) {
            if (!m_status.compare_exchange_weak(status, status + CLOCK_WRITER_WAITING)) continue;
            counted = true;
        }
        // Set by the last reader to leave or by a leaving writer; another writer may still
        // come first, and then this one waits again.
        m_writer.Wait(SYNC_WAIT_INFINITE);
        status = m_status.load();
    }
}

void CLock::LeaveWrite() {
    uint32_t status = m_status.load();
    for (;;) {
        if (!(status & CLOCK_WRITER_HOLDS)) ErrAssertFailed("CLock: writer not owned", __FILE__, __LINE__);
        uint32_t waiting = (status & CLOCK_READERS_WAITING) / CLOCK_READER_WAITING;
        uint32_t next = (status & ~CLOCK_WRITER_HOLDS) - waiting * CLOCK_READER_WAITING + waiting;
        if (!m_status.compare_exchange_weak(status, next)) continue;
        if (waiting) m_readers.release(waiting);
        else if (next & CLOCK_WRITERS_WAITING) m_writer.Set();
        return;
    }
}
