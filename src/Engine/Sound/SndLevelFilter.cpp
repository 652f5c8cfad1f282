#include "Engine/Sound/SndLevelFilter.h"

#include <algorithm>
#include <cstdlib>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace {

// The level chases the block peak with a bounded acceleration, so it rises over tens of
// milliseconds and falls more slowly still: a mouth that opens and closes, not a meter.
constexpr float SND_FILTER_RISE = 0.00009f;
constexpr float SND_FILTER_FALL = -0.00004f;
constexpr float SND_FILTER_GAIN = 0.9f;

CSndFilter* SndFilterLast(CSndFilter* filter) {
    while (filter->m_next) filter = filter->m_next;
    return filter;
}

}  // namespace

void CSndFilter::Setup(const WAVEFORMATEX* format, uint32_t capacity) {
    ASSERT_TEXT(format, "wfx");
    m_format = *format;
    m_samplesPerEntry = std::max<uint32_t>(format->nSamplesPerSec / 1000, 1);
    // Every stream of a cached sound sets up the one filter of its entry. The ring is
    // made by the first and kept: the game thread may be reading it, so it is never
    // replaced under the reader. Its size comes from a file's size and is bounded like
    // any allocation outside data decides.
    if (!m_ring) {
        capacity = std::min(capacity, SND_FILTER_MAX_CAPACITY);
        m_ring.reset(new std::atomic<float>[capacity ? capacity : 1]);
        for (uint32_t i = 0; i < capacity; ++i) m_ring[i].store(0.0f, std::memory_order_relaxed);
        m_capacity.store(capacity);
    }
    Reset();
}

void CSndFilter::Reset() {
    // A read index at or past the end of a small ring would never meet the write index.
    uint32_t capacity = m_capacity.load();
    m_read.store(capacity ? std::min(SND_FILTER_READ_LAG, capacity - 1) : 0);
}

void CSndFilter::Process(const int16_t* samples, uint32_t bytes) {
    uint32_t capacity = m_capacity.load();
    const uint8_t* p = (const uint8_t*)samples;
    for (uint32_t i = 0; i + 2 <= bytes; i += 2) {
        if (m_counted >= m_samplesPerEntry) {
            float level = m_level.load(std::memory_order_relaxed);
            float target = (float)m_peak / 32768.0f * SND_FILTER_GAIN;
            float change = std::clamp(target - level - m_velocity, SND_FILTER_FALL, SND_FILTER_RISE);
            m_velocity += change;
            level += m_velocity;
            if (level < 0.0f) {
                level = 0.0f;
                m_velocity = 0.0f;
            } else if (level > SND_FILTER_MAX_LEVEL) {
                level = SND_FILTER_MAX_LEVEL;
                m_velocity = 0.0f;
            }
            m_level.store(level, std::memory_order_relaxed);
            if (capacity) {
                uint32_t write = m_write.load(std::memory_order_relaxed);
                m_ring[write].store(level, std::memory_order_relaxed);
                m_write.store((write + 1) % capacity, std::memory_order_release);
            }
            m_peak = 0;
            m_counted = 0;
        }
        int32_t x = (int16_t)ByteLoadLe16(p + i);
        m_peak = std::max(m_peak, (uint32_t)std::abs(x));
        ++m_counted;
    }
    m_hasData.store(true, std::memory_order_release);
}

void CSndFilter::GetLevel(float* level) {
    uint32_t step = m_step.load();
    if (!step || !m_hasData.load(std::memory_order_acquire)) {
        *level = m_level.load(std::memory_order_relaxed);
        return;
    }
    uint32_t capacity = m_capacity.load();
    uint32_t read = m_read.load();
    uint32_t write = m_write.load(std::memory_order_acquire);
    if (!capacity || read == write) {
        *level = 0.0f;
        return;
    }
    *level = m_ring[read % capacity].load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < step; ++i) {
        read = (read + 1) % capacity;
        if (read == write) break;
    }
    m_read.store(read);
}

CSndFilter* SndFilterCreate(int kind) {
    ASSERT_TEXT(kind == 0, "kind == 0");
    return new CSndFilter;
}

CSndFilter* SndFilterAddRefLast(CSndFilter* filter) {
    CSndFilter* last = SndFilterLast(filter);
    last->m_refCount.fetch_add(1);
    return last;
}

void SndFilterReleaseLast(CSndFilter* filter) {
    CSndFilter* last = SndFilterLast(filter);
    int32_t prev = last->m_refCount.fetch_sub(1);
    ASSERT_TEXT(prev > 0, "prevCount");
    if (prev == 1) delete last;
}

void SndFilterSetElapsed(CSndFilter* filter, uint32_t ms) {
    for (; filter; filter = filter->m_next) filter->m_step.store(ms);
}

void SndFilterProcessChain(CSndFilter* filter, const int16_t* samples, uint32_t bytes) {
    for (; filter; filter = filter->m_next) filter->Process(samples, bytes);
}

void SndFilterResetChain(CSndFilter* filter) {
    for (; filter; filter = filter->m_next) filter->Reset();
}
