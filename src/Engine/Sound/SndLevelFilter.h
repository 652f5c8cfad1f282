// The level filter: measures a smoothed level of decoded sound once per millisecond of
// audio and plays the measurements back in step with the frame clock, so the game can read
// how loud a sound is right now (the agent views move lips with it).
// Threads: the decode thread sets a filter up and feeds it (Setup, Process); the game
// thread steps and reads it (SndFilterSetElapsed, GetLevel, SndFilterResetChain). Every
// value the two share is atomic; the ring may be overwritten while it is read, which only
// gives a newer level.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Engine/Sound/SndDevice.h"

class CSndFilter {
public:
    // REQUIRES: format ("wfx"). The first setup makes the ring of `capacity` levels (at
    // most SND_FILTER_MAX_CAPACITY), later ones keep it; a sample rate below
    // 1000 Hz stores one level per sample.
    void Setup(const WAVEFORMATEX* format, uint32_t capacity);
    // The level at the read position, which then moves on by the step's milliseconds
    // (never past the newest level); 0 when the reader has caught up. With a zero step or
    // before any data, the current smoothed level.
    void GetLevel(float* level);
    // Measures consecutive 16-bit samples of all channels.
    void Process(const int16_t* samples, uint32_t bytes);
    // The reader goes back to 200 levels behind the start of the ring (or its last entry
    // when the ring is smaller).
    void Reset();

    std::atomic<int32_t> m_refCount{1};
    WAVEFORMATEX m_format = {};
    std::atomic<uint32_t> m_capacity{0};
    std::atomic<uint32_t> m_step{0};
    CSndFilter* m_next = nullptr;
    std::unique_ptr<std::atomic<float>[]> m_ring;
    std::atomic<uint32_t> m_read{0};
    std::atomic<uint32_t> m_write{0};
    uint32_t m_samplesPerEntry = 1;
    // Measurement state: the decode thread's alone, but for the level the reader falls
    // back on.
    float m_velocity = 0.0f;
    uint32_t m_peak = 0;
    std::atomic<float> m_level{0.0f};
    uint32_t m_counted = 0;
    std::atomic<bool> m_hasData{false};
};

// A new filter with one reference ("kind == 0": the only kind).
CSndFilter* SndFilterCreate(int kind);
// The last filter of the chain with one more reference; ReleaseLast drops one (the last
// reference destroys it).
CSndFilter* SndFilterAddRefLast(CSndFilter* filter);
void SndFilterReleaseLast(CSndFilter* filter);
// These act on the filter and every filter after it.
void SndFilterSetElapsed(CSndFilter* filter, uint32_t ms);
void SndFilterProcessChain(CSndFilter* filter, const int16_t* samples, uint32_t bytes);
void SndFilterResetChain(CSndFilter* filter);

// Levels are at most this loud (a full-scale signal settles here).
constexpr float SND_FILTER_MAX_LEVEL = 0.4f;
constexpr uint32_t SND_FILTER_READ_LAG = 200;
// At most this many levels (17 minutes of sound) are kept, whatever a caller asks.
constexpr uint32_t SND_FILTER_MAX_CAPACITY = 1u << 20;
