// A character pool: a value that moves continuously with time between server updates
// (health, energy and the like). It holds the value at one time, a maximum, a rate per
// second and that time; any later value is computed on demand. Also the earliest-deadline
// pick that arms a character object's engine timer. Game thread; pools are plain values
// inside the character client's records.
#pragma once

#include <cstdint>

class AgentTimerNode;
struct CharPool;

// Times are u32 ms of the agent engine's clock (AgentGetTime); elapsed time is the unsigned
// difference, so a clock that wrapped past the stored time reads as a very long time and
// so the maximum or the floor.

void CharPoolInit(CharPool* pool);  // {1, 1, 0, 0}
// The value at `now`, clamped to the maximum and to the floor (0 when the stored value is
// positive, else the stored value: what is at or below zero never drains further).
float CharPoolGet(const CharPool* pool, uint32_t now);
// The same, stored as the value at `now`.
float CharPoolUpdate(CharPool* pool, uint32_t now);

// The setters take values the game server sends. A fraction above 1 (or NaN) and a range of
// 0 change nothing, are logged and give false, so the handler that passed them fails.
bool CharPoolSetFraction(CharPool* pool, uint32_t time, float fraction);  // value = max x fraction
void CharPoolSetValue(CharPool* pool, uint32_t time, float value);        // at most max
// value = base + delta, at most max; with floorAtZero not below 0 (or below base when base is
// not positive). Returns the stored value.
float CharPoolAdd(CharPool* pool, uint32_t time, float base, float delta, bool floorAtZero);
// A new maximum; false when it equals the current one (nothing changes, not even the time).
// Otherwise the pool is brought up to `time` first; with `adjust` the value follows the
// change: growth is added but never past the new maximum, a shrink is subtracted.
bool CharPoolSetRange(CharPool* pool, uint32_t time, uint32_t range, bool adjust);
// A new rate; false when unchanged, else the pool is brought up to `time` first.
bool CharPoolSetRate(CharPool* pool, uint32_t time, float rate);

// Arms the timer at the earliest of the deadlines whose bit is set in armedMask (bit i for
// deadlines[i]; count at most 32, "count <= 32"), earliest by signed 32-bit difference so
// that deadlines across the clock's wrap compare right. With no bit set the timer leaves its
// queue.
void CharAgentTimerSchedule(AgentTimerNode* timer, uint32_t armedMask, uint32_t count, const uint32_t* deadlines);

struct CharPool {
    float value;  // true at `time`
    float max;    // the range
    float rate;   // per second; negative drains
    uint32_t time;
};
