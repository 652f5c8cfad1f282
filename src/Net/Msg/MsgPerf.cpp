#include "Net/Msg/MsgPerf.h"

#include <atomic>
#include <mutex>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"

namespace {

constexpr uint32_t MSG_PERF_SLOTS = 8;
constexpr uint32_t MSG_PERF_BUCKET_MASK = ~0x1FFu;  // 512 ms buckets
constexpr uint32_t MSG_PERF_MAX_AGE_MS = 4096;      // older buckets do not count
// The time of a bucket never filled: no bucket time has low bits, so it never looks recent,
// not even in the seconds after the clock passes 0 (it starts just below a wrap).
constexpr uint32_t MSG_PERF_UNUSED = 1;

// A bucket keeps the running total as it was when its time began, so a rate is the
// difference of two totals over the difference of their times.
struct MsgPerfSlot {
    std::atomic<uint32_t> time{MSG_PERF_UNUSED};
    std::atomic<uint32_t> total{0};
};

struct MsgPerfTable {
    std::atomic<uint32_t> current{0};
    MsgPerfSlot slots[MSG_PERF_SLOTS];
};

std::mutex s_lock;  // slot changes and rate reads
MsgPerfTable s_tables[MSG_PERF_COUNTERS];

}  // namespace

void MsgPerfAddBytes(uint32_t counter, uint32_t bytes) {
    ASSERT(counter < arrsize(s_tables));
    MsgPerfTable& table = s_tables[counter];
    uint32_t now = TimeGetMs() & MSG_PERF_BUCKET_MASK;
    if (table.slots[table.current].time != now) {
        std::lock_guard<std::mutex> hold(s_lock);
        uint32_t current = table.current;
        uint32_t next = (current + 1) % MSG_PERF_SLOTS;
        if (table.slots[current].time != now && table.slots[next].time != now) {
            table.slots[next].total = table.slots[current].total.load();
            table.slots[next].time = now;
            table.current = next;
        }
    }
    table.slots[table.current].total += bytes;
}

uint32_t MsgPerfGetRate(uint32_t counter) {
    ASSERT(counter < arrsize(s_tables));
    MsgPerfTable& table = s_tables[counter];
    std::lock_guard<std::mutex> hold(s_lock);
    uint32_t now = TimeGetMs() & MSG_PERF_BUCKET_MASK;
    uint32_t current = table.current;
    for (uint32_t k = 1; k < MSG_PERF_SLOTS; ++k) {
        const MsgPerfSlot& slot = table.slots[(current + k) % MSG_PERF_SLOTS];
        if (slot.time & ~MSG_PERF_BUCKET_MASK) continue;
        uint32_t age = now - slot.time;
        if (age > MSG_PERF_MAX_AGE_MS) continue;
        if (!age) return 0;
        // 64-bit: a busy connection moves more than 4 MB in the window.
        return (uint32_t)((uint64_t)(table.slots[current].total - slot.total) * 1000 / age);
    }
    return 0;
}
