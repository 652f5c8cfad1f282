#include "Engine/Sound/SndLevelFilter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

WAVEFORMATEX Format(uint32_t rate, uint16_t channels) {
    WAVEFORMATEX f = {};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = (uint16_t)(channels * 2);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

struct Filter {
    CSndFilter* f = SndFilterCreate(0);
    ~Filter() { SndFilterReleaseLast(f); }
    void Feed(const std::vector<int16_t>& samples) { SndFilterProcessChain(f, samples.data(), (uint32_t)samples.size() * 2); }
};

TEST(SndLevelFilter, StoresOneLevelPerMillisecondOfSamplesCountingEveryChannel) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint32_t samples;
        uint32_t levels;
    };
    // 44 samples make a block at 44.1 kHz whatever the channels; a block is stored just
    // before the next sample, so 88 samples store one level and 89 two.
    const Case cases[] = {{44100, 1, 44, 0}, {44100, 1, 45, 1}, {44100, 2, 88, 1}, {44100, 2, 89, 2},
                          {22050, 1, 221, 10}, {800, 1, 5, 4}};
    for (const Case& c : cases) {
        Filter filter;
        WAVEFORMATEX format = Format(c.rate, c.channels);
        filter.f->Setup(&format, 1000);
        filter.Feed(std::vector<int16_t>(c.samples, 1000));
        EXPECT_EQ(filter.f->m_write.load(), c.levels) << c.rate << " Hz, " << c.samples << " samples";
    }
}

TEST(SndLevelFilter, FullScaleLevelAcceleratesBoundedlyAndSettlesAtTheCeiling) {
    Filter filter;
    WAVEFORMATEX format = Format(1000, 1);  // one sample per level
    filter.f->Setup(&format, 10000);
    filter.Feed(std::vector<int16_t>(6001, 32767));
    std::vector<float> levels;
    for (uint32_t i = 0; i < 6000; ++i) levels.push_back(filter.f->m_ring[i].load());
    float speed = levels[0];
    for (size_t i = 1; i < levels.size() && levels[i] < SND_FILTER_MAX_LEVEL; ++i) {
        float now = levels[i] - levels[i - 1];
        EXPECT_LE(now - speed, 0.00009f + 1e-7f) << i;
        speed = now;
    }
    EXPECT_FLOAT_EQ(levels[0], 0.00009f);
    EXPECT_FLOAT_EQ(levels.back(), SND_FILTER_MAX_LEVEL);
    // Silence afterwards pulls the level down more gently than it rose.
    filter.Feed(std::vector<int16_t>(3, 0));
    EXPECT_LT(filter.f->m_ring[6001].load(), SND_FILTER_MAX_LEVEL);
    EXPECT_GT(filter.f->m_ring[6001].load(), SND_FILTER_MAX_LEVEL - 0.0001f);
}

TEST(SndLevelFilter, ReadsFollowTheFrameClockWithoutPassingTheWriter) {
    Filter filter;
    WAVEFORMATEX format = Format(1000, 1);
    filter.f->Setup(&format, 2000);
    float level = -1.0f;
    filter.f->GetLevel(&level);
    EXPECT_EQ(level, 0.0f);  // no data yet: the smoothed level
    std::vector<int16_t> ramp(1001);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = (int16_t)(i * 30);
    filter.Feed(ramp);  // levels 0..999
    ASSERT_EQ(filter.f->m_write.load(), 1000u);
    SndFilterSetElapsed(filter.f, 16);
    filter.f->GetLevel(&level);
    EXPECT_EQ(level, filter.f->m_ring[200].load());
    EXPECT_EQ(filter.f->m_read.load(), 216u);
    SndFilterSetElapsed(filter.f, 5000);  // a long frame stops at the newest level
    filter.f->GetLevel(&level);
    EXPECT_EQ(filter.f->m_read.load(), 1000u);
    filter.f->GetLevel(&level);
    EXPECT_EQ(level, 0.0f);  // caught up
    SndFilterSetElapsed(filter.f, 0);
    filter.f->GetLevel(&level);
    EXPECT_EQ(level, filter.f->m_level.load());  // a zero step reads the current level
    SndFilterResetChain(filter.f);
    EXPECT_EQ(filter.f->m_read.load(), 200u);
}

TEST(SndLevelFilter, ASmallRingStartsItsReaderInsideTheRing) {
    for (uint32_t capacity : {1u, 50u, 200u, 201u}) {
        Filter filter;
        WAVEFORMATEX format = Format(1000, 1);
        filter.f->Setup(&format, capacity);
        EXPECT_EQ(filter.f->m_read.load(), std::min(200u, capacity - 1)) << capacity;
        filter.Feed(std::vector<int16_t>(capacity * 3 + 1, 20000));  // wraps the ring
        SndFilterSetElapsed(filter.f, 1);
        float level = -1.0f;
        filter.f->GetLevel(&level);
        EXPECT_GE(level, 0.0f);
    }
}

TEST(SndLevelFilter, ReferencesGoToTheLastOfTheChain) {
    CSndFilter* f = SndFilterCreate(0);
    EXPECT_EQ(SndFilterAddRefLast(f), f);
    EXPECT_EQ(f->m_refCount.load(), 2);
    SndFilterReleaseLast(f);
    EXPECT_EQ(f->m_refCount.load(), 1);
    SndFilterReleaseLast(f);  // destroyed (LeakSanitizer checks)
}

// The decode thread feeds (and a second stream of the same sound sets the filter up again)
// while the game thread reads and resets: no lock, no race, the ring stays.
TEST(SndLevelFilter, FeedAndReadOnTwoThreads) {
    Filter filter;
    WAVEFORMATEX format = Format(44100, 2);
    filter.f->Setup(&format, 300);
    std::thread feeder([&] {
        std::vector<int16_t> block(4410, 12000);
        for (int i = 0; i < 200; ++i) {
            if (i == 100) filter.f->Setup(&format, 5000);
            filter.Feed(block);
        }
    });
    float level = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        SndFilterSetElapsed(filter.f, 16);
        filter.f->GetLevel(&level);
        if (i % 100 == 0) SndFilterResetChain(filter.f);
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, SND_FILTER_MAX_LEVEL);
    }
    feeder.join();
    EXPECT_EQ(filter.f->m_capacity.load(), 300u);
}

}  // namespace
