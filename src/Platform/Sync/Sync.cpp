#include "Platform/Sync/Sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// The C++ library's primitives serve as they are; the event is a flag under a mutex with
// a condition variable, so a Set that finds no waiter is kept for the next one.

struct CSyncCritSect::Impl {
    std::recursive_mutex mutex;
};

CSyncCritSect::CSyncCritSect() : m_impl(new Impl) {}
CSyncCritSect::~CSyncCritSect() { delete m_impl; }
void CSyncCritSect::Enter() { m_impl->mutex.lock(); }
bool CSyncCritSect::TryEnter() { return m_impl->mutex.try_lock(); }
void CSyncCritSect::Leave() { m_impl->mutex.unlock(); }

struct CSyncEvent::Impl {
    std::mutex mutex;
    std::condition_variable signal;
    bool manualReset;
    bool signalled;
};

CSyncEvent::CSyncEvent(bool manualReset, bool signalled) : m_impl(new Impl) {
    m_impl->manualReset = manualReset;
    m_impl->signalled = signalled;
}

CSyncEvent::~CSyncEvent() { delete m_impl; }

void CSyncEvent::Set() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->signalled = true;
    // An auto-reset event releases one waiter; waking all would let the rest find the
    // flag already taken and sleep again, which is correct but wasteful.
    if (m_impl->manualReset) m_impl->signal.notify_all();
    else m_impl->signal.notify_one();
}

void CSyncEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->signalled = false;
}

bool CSyncEvent::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    auto isSet = [this] { return m_impl->signalled; };
    if (timeoutMs == SYNC_WAIT_INFINITE) m_impl->signal.wait(lock, isSet);
    else if (!m_impl->signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) return false;
    if (!m_impl->manualReset) m_impl->signalled = false;
    return true;
}
