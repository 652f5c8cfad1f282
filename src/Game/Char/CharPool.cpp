// Pools evaluated on demand, and the earliest-deadline timer pick.
#include "Game/Char/CharPool.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgTimer.h"

namespace {

// Computes a pool's value from its last stored value, rate and time, and arms a timer for the
// nearest deadline. CharPoolValueAt does the sum and the clamping; reads use it directly, while
// changes of rate or range first store its result through CharPoolUpdate. Value and time therefore
// always change together.
constexpr uint32_t LOG_SEVERITY_ERROR = 2;
constexpr uint32_t CHAR_TIMER_DEADLINES_MAX = 32;  // one bit of the armed mask each

float CharPoolValueAt(const CharPool* pool, uint32_t now) {
    // Subtracted as unsigned before the conversion, so a clock wrap does no harm: from 0xFFFFFF00
    // to 0x100 is 512 ms.
    float elapsed = (float)(now - pool->time) * 0.001f;
    float value = pool->value + pool->rate * elapsed;
    if (value > pool->max) return pool->max;
    // A stored 3 draining at 1 per second stops at 0; a stored -5 stays at -5.
    float floor = pool->value > 0.0f ? 0.0f : pool->value;
    return value < floor ? floor : value;
}

}  // namespace

void CharPoolInit(CharPool* pool) {
    pool->value = 1.0f;
    pool->max = 1.0f;
    pool->rate = 0.0f;
    pool->time = 0;
}

float CharPoolGet(const CharPool* pool, uint32_t now) { return CharPoolValueAt(pool, now); }

float CharPoolUpdate(CharPool* pool, uint32_t now) {
    pool->value = CharPoolValueAt(pool, now);
    pool->time = now;
    return pool->value;
}

bool CharPoolSetFraction(CharPool* pool, uint32_t time, float fraction) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(fraction <= 1.0f)) {
        LogMsgA(LOG_SEVERITY_ERROR, "CharPoolSetFraction: fraction %f is above 1", (double)fraction);
        return false;
    }
    pool->value = pool->max * fraction;
    pool->time = time;
    return true;
}

void CharPoolSetValue(CharPool* pool, uint32_t time, float value) {
    pool->value = value < pool->max ? value : pool->max;
    pool->time = time;
}

float CharPoolAdd(CharPool* pool, uint32_t time, float base, float delta, bool floorAtZero) {
    float value = base + delta;
    pool->time = time;
    if (value > pool->max) {
        value = pool->max;
    } else if (floorAtZero) {
        // Measured from base, not from the stored value, which this call replaces.
        float floor = base > 0.0f ? 0.0f : base;
        if (value < floor) value = floor;
    }
    pool->value = value;
    return value;
}

bool CharPoolSetRange(CharPool* pool, uint32_t time, uint32_t range, bool adjust) {
    if (!range) {
        LogMsgA(LOG_SEVERITY_ERROR, "CharPoolSetRange: range 0");
        return false;
    }
    float max = (float)range;
    if (max == pool->max) return false;
    // Must run before max changes, so that the time already elapsed is clamped by the old maximum.
    CharPoolUpdate(pool, time);
    float growth = max - pool->max;
    pool->max = max;
    if (adjust) {
        float room = max - pool->value;
        // From 100 to 120 a value of 90 becomes 110.
        pool->value += growth > 0.0f && growth > room ? room : growth;
    }
    return true;
}

bool CharPoolSetRate(CharPool* pool, uint32_t time, float rate) {
    if (rate == pool->rate) return false;
    // The time up to now is settled at the old rate; otherwise the new one would apply to it as
    // well.
    CharPoolUpdate(pool, time);
    pool->rate = rate;
    return true;
}

void CharAgentTimerSchedule(AgentTimerNode* timer, uint32_t armedMask, uint32_t count, const uint32_t* deadlines) {
    ASSERT(count <= CHAR_TIMER_DEADLINES_MAX);
    if (!armedMask) {
        if (timer->IsLinked()) timer->Unlink();
        return;
    }
    bool found = false;
    uint32_t best = 0;
    uint32_t bit = 1;
    for (uint32_t i = 0; i < count; ++i, bit = bit << 1 | bit >> 31) {
        if (!(armedMask & bit)) continue;
        // 0xFFFFFFF0 counts as earlier than 0x10, since their signed difference is -32.
        if (!found || (int32_t)(deadlines[i] - best) < 0) best = deadlines[i];
        found = true;
    }
    // A mask with bits only past `count` arms nothing the caller gave: leave the timer.
    if (found) AgentTimerSetSync(timer, best);
}
