/*
 * Answers time queries from one of two sources. Each query asks TimeContextRecord, which gives the
 * record in the current context's time slot when context mode is on and a context is set;
 * otherwise the raw clocks answer. The mode is shared by the whole process, while each record
 * belongs to one context. TimeSetReal must come before TimeAdvance or any query that reads the
 * record.
 */
#include "Base/Rtl/Time.h"

#include <atomic>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

namespace {

// The clock of one context (its time slot).
struct TimeRecord {
    uint64_t realTime;  // 0 = not set
    uint32_t ms;
    uint32_t reserved;
};

std::atomic<uint32_t> s_timeMode{TIME_MODE_UNSET};

// Zeroed memory makes a new record count as not set, which TimeSetReal asserts.
void* TimeCreate() { return MemAlloc(sizeof(TimeRecord), MEM_FLAG_ZERO, __FILE__, __LINE__); }
void TimeDestroy(void* record) { MemFree(record); }

struct TimeRegister {
    TimeRegister() {
        PropRegisterCreate(PROP_SLOT_TIME, TimeCreate);
        PropRegisterDestroy(PROP_SLOT_TIME, TimeDestroy);
    }
} s_register;

// The context's time record when time queries read it, else null.
TimeRecord* TimeContextRecord() {
    if (s_timeMode != TIME_MODE_CONTEXT || !PropContextGet()) return nullptr;
    return (TimeRecord*)PropGetSlot(PROP_SLOT_TIME);
}

TimeRecord* TimeCurrentRecord() {
    TimeRecord* context = (TimeRecord*)PropGetSlot(PROP_SLOT_TIME);
    ASSERT(context);
    return context;
}

}  // namespace

uint32_t TimeGetMs() {
    TimeRecord* context = TimeContextRecord();
    if (!context) return TimeGetMsRaw();
    ASSERT(context->realTime);
    return context->ms;
}

uint64_t TimeGetFileTime() {
    TimeRecord* context = TimeContextRecord();
    if (!context) return TimeGetFileTimeRaw();
    ASSERT(context->realTime);
    return context->realTime;
}

uint32_t TimeGetSeconds() { return TimeFromFileTime(TimeGetFileTime()); }

// A minute is 600000000 units of 100 ns, and 210379680 is TIME_EPOCH_2001 in minutes.
uint32_t TimeGetMinutes() { return (uint32_t)(TimeGetFileTime() / 600000000ull - 210379680ull); }

uint32_t TimeFromFileTime(uint64_t fileTime) { return (uint32_t)((fileTime - TIME_EPOCH_2001) / 10000000ull); }

uint64_t TimeToFileTime(uint32_t seconds) { return (uint64_t)seconds * 10000000ull + TIME_EPOCH_2001; }

void TimeSetReal(uint64_t realTime, uint32_t ms) {
    TimeRecord* context = TimeCurrentRecord();
    ASSERT(realTime);
    ASSERT(!context->realTime);
    context->realTime = realTime;
    context->ms = ms;
}

uint32_t TimeAdvance(uint32_t ms) {
    TimeRecord* context = TimeCurrentRecord();
    ASSERT(context->realTime);
    // One millisecond is 10000 units, so 16 ms adds 160000; ms may wrap at 32 bits while the
    // 64-bit realTime counts on.
    context->realTime += (uint64_t)ms * 10000ull;
    context->ms += ms;
    return context->ms;
}

void TimeUseContextClock() { s_timeMode = TIME_MODE_CONTEXT; }

void TimeUseSystemClock() { s_timeMode = TIME_MODE_SYSTEM; }

void TimeSplitDuration(uint32_t seconds, TimeDuration* out) {
    static const uint32_t UNIT_SECONDS[TIME_UNITS] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
    // Searches down from the largest unit: 90 seconds stops at minutes with a count of 1, the
    // remainder dropped, and 0 seconds ends at unit 0.
    uint32_t unit = TIME_UNITS - 1;
    while (unit && seconds < UNIT_SECONDS[unit]) --unit;
    out->unit = unit;
    out->count = seconds / UNIT_SECONDS[unit];
}
